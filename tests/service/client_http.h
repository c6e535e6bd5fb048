#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <httplib.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

namespace soutien_service {

inline httplib::Client client(int port, int lectureSecondes = 30)
{
    httplib::Client c("127.0.0.1", port);
    c.set_connection_timeout(5, 0);
    c.set_read_timeout(lectureSecondes, 0);
    return c;
}

inline QJsonObject json(const httplib::Result &r)
{
    return r ? QJsonDocument::fromJson(QByteArray::fromStdString(r->body)).object() : QJsonObject();
}

// "kl_session=..." from the answer's Set-Cookie, ready for a Cookie header.
inline std::string cookie(const httplib::Result &r)
{
    if (!r || !r->has_header("Set-Cookie"))
        return {};
    const std::string entete = r->get_header_value("Set-Cookie");
    return entete.substr(0, entete.find(';'));
}

// Polls until the condition holds; the bound only stops a broken test from hanging.
inline bool attendre(const std::function<bool()> &condition)
{
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > limite)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

} // namespace soutien_service
