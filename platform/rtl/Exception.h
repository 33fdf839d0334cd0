#pragma once

#include <QString>

#include <exception>
#include <string>

namespace platform {

// Root of every exception the system raises. Like the original runtime's exception class it
// carries a message and can name its own class: the event-log line prints the class name, so
// each subclass overrides ClassName() with its own name.
class Exception : public std::exception {
public:
    explicit Exception(QString message) : FMessage(std::move(message)), FUtf8(FMessage.toStdString()) {}
    ~Exception() override = default;

    const QString& Message() const noexcept { return FMessage; }
    void SetMessage(const QString& message) {
        FMessage = message;
        FUtf8 = FMessage.toStdString();
    }
    virtual QString ClassName() const { return QStringLiteral("Exception"); }
    const char* what() const noexcept override { return FUtf8.c_str(); }

private:
    QString FMessage;
    std::string FUtf8;
};

// The class name of any exception, ours or the standard library's.
QString ExceptionClassName(const std::exception& e);

} // namespace platform
