#pragma once

#include <QtGlobal>

// A port of 127.0.0.1 held by a socket that is bound but never listens, for as long as the object
// lives: every connection to it is refused, and no server of a parallel test can take it over
// meanwhile, as it could a port just given back.
class TRefusingPort {
public:
    // A port the system picks.
    TRefusingPort();
    // APort, as a server that answered on it has just given it back; its closed connections do
    // not keep it from being held.
    explicit TRefusingPort(quint16 APort);
    ~TRefusingPort();
    TRefusingPort(const TRefusingPort&) = delete;
    TRefusingPort& operator=(const TRefusingPort&) = delete;

    // Whether the port is held.
    bool Held() const { return FPort != 0; }
    // The port held, 0 when none is.
    quint16 Port() const { return FPort; }

private:
    int FSocket = -1;
    quint16 FPort = 0;
};
