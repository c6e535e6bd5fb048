#pragma once

#include <QUrl>
#include <QWebEngineUrlRequestInterceptor>

namespace web {

// Checks every request of the profile's pages before any byte of it leaves: the access code the
// program's account request carries goes to the service's origin and nowhere else, whatever the
// document did to its base, its history or its helpers.
class GardeRequetes : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;

    void poserService(const QUrl &adresse) { service = adresse; }
    // The program's scripts under way in the page: its account request runs inside one of them.
    void scriptCommence() { ++scriptsEnRoute; }
    void scriptTermine();
    // A new document: whatever was on its way belonged to the one before.
    void nouveauDocument();

    void interceptRequest(QWebEngineUrlRequestInfo &info) override;

private:
    QUrl service;
    int scriptsEnRoute = 0;
    bool compteEnRoute = false;
};

} // namespace web
