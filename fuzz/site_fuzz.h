#pragma once

#include "plateforme/horloge_virtuelle.h"
#include "src/site.h"

// A page model whose page answers every script with the fuzzer's text, as the host would
// hand it over: the real decoding and update rules run on it.
class SiteFuzz : public korva::Site {
public:
    explicit SiteFuzz(plateforme::HorlogeVirtuelle &horloge) : Site(horloge) {}
    QString reponse;
    int notifications = 0;
    QCoro::Task<QVariant> executer(QString) override { co_return decoder(QVariant(reponse)); }

protected:
    QCoro::Task<void> demanderRechargement() override { co_return; }
};
