#pragma once

#include "plateforme/canal.h"
#include "src/site.h"

namespace korva {

// The page model bound to the host window channel "korvalune/fenetre".
class SiteWindows : public Site {
public:
    // Starts the 1200 ms probe, handles the host's events and sends "demarrer".
    explicit SiteWindows(plateforme::Canal &canal);
    ~SiteWindows() override;

    QCoro::Task<QVariant> executer(QString script) override;
    QCoro::Task<QVariant> recu(QString methode, QVariant argument);

    void montrerSite(bool visible);
    void couleurFenetre(QRgb couleur);
    void ouvrirDehors(const QString &adresse);
    // Calls a host's method for the program's own screens; its reply, or the channel's errors.
    QCoro::Task<QVariant> demanderAuHote(QString methode, QVariant argument);
    void dispose() override;

protected:
    QCoro::Task<void> demanderRechargement() override;

private:
    plateforme::Canal &canal;
};

} // namespace korva
