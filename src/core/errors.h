#pragma once

#include <QString>

#include <exception>
#include <string>

namespace verallo {

// The one base of every error this system raises. `toString` is the text form; `what` gives the same text in
// UTF-8 for diagnostics. `searchText` is what error screens search for codes: the text form unless an error
// keeps its code somewhere narrower (a backend error searches only its message, not its hint or details).
class VeralloError : public std::exception {
public:
    ~VeralloError() override = default;
    virtual QString toString() const = 0;
    virtual QString searchText() const { return toString(); }
    // What a log line may say: the text form without anything the error quotes from outside (a body, a row).
    virtual QString logText() const { return toString(); }
    const char* what() const noexcept override;

private:
    mutable std::string m_what;
};

// A wait that ran out. The work behind it is not cancelled.
class TimeoutException : public VeralloError {
public:
    explicit TimeoutException(QString message = QStringLiteral("Future not completed"), qint64 limitMs = -1)
        : m_message(std::move(message)), m_limitMs(limitMs) {}
    QString message() const { return m_message; }
    qint64 limitMs() const { return m_limitMs; }
    QString toString() const override;

private:
    QString m_message;
    qint64 m_limitMs;
};

// An application error carrying an upper-case code ("PRINTER_NOT_CONNECTED", "NOT_A_MEMBER") or a message.
class StateError : public VeralloError {
public:
    explicit StateError(QString message) : m_message(std::move(message)) {}
    QString message() const { return m_message; }
    QString toString() const override { return QStringLiteral("Bad state: ") + m_message; }

private:
    QString m_message;
};

// Text that should have been a number, a date or another fixed format and is not.
class FormatException : public VeralloError {
public:
    explicit FormatException(QString message, QString source = {})
        : m_message(std::move(message)), m_source(std::move(source)) {}
    QString message() const { return m_message; }
    QString source() const { return m_source; }
    QString toString() const override;
    QString logText() const override { return QStringLiteral("FormatException: ") + m_message; }

private:
    QString m_message;
    QString m_source;
};

// Invalid input handed to a function of ours (an empty cart, a malformed id).
class ArgumentError : public VeralloError {
public:
    explicit ArgumentError(QString message) : m_message(std::move(message)) {}
    QString message() const { return m_message; }
    QString toString() const override { return QStringLiteral("Invalid argument(s): ") + m_message; }

private:
    QString m_message;
};

// The text form of any exception.
QString errorText(const std::exception_ptr& error);

// The text in which error screens look for codes: `searchText` for our own errors, the text form otherwise.
QString errorSearchText(const std::exception_ptr& error);

} // namespace verallo
