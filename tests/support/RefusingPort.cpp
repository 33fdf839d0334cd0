#include "tests/support/RefusingPort.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

TRefusingPort::TRefusingPort() : TRefusingPort(0) {}

TRefusingPort::TRefusingPort(quint16 APort) : FSocket(::socket(AF_INET, SOCK_STREAM, 0)) {
    if (FSocket < 0)
        return;
    // The closed connections of a server that just answered on the port may still wait out
    // their time; a socket that never listens may share the port with them.
    const int reuse = 1;
    if (APort != 0)
        ::setsockopt(FSocket, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(APort);
    socklen_t length = sizeof address;
    if (::bind(FSocket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(FSocket, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        FPort = ntohs(address.sin_port);
}

TRefusingPort::~TRefusingPort() {
    if (FSocket >= 0)
        ::close(FSocket);
}
