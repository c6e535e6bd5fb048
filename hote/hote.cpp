#include "hote/hote.h"

#include <QStackedLayout>
#include <QStandardPaths>

namespace hote {

class FenetreHote : public QWidget {
public:
    FenetreHote()
    {
        setWindowTitle(QStringLiteral("KorvaLune"));
        resize(1100, 760);
        couches = new QStackedLayout(this);
        couches->setStackingMode(QStackedLayout::StackAll);
        couches->setContentsMargins(0, 0, 0, 0);
    }
    QStackedLayout *couches;
};

struct Hote::Prive {
    plateforme::Canal &canal;
    OptionsHote options;
    Reglages reglages;
    std::unique_ptr<FenetreHote> fenetre = std::make_unique<FenetreHote>();
};

OptionsHote OptionsHote::depuisEnvironnement()
{
    OptionsHote o;
    o.fichierReglages = Reglages::cheminParDefaut();
    o.dossierDonnees = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    o.dossierCache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    return o;
}

void Hote::preparerProcessus() {}

Hote::Hote(plateforme::Canal &canal, OptionsHote options)
    : d(new Prive{canal, options, Reglages(options.fichierReglages)})
{
    canal.definirGestionnaireHote(QStringLiteral("preference"), [this](QVariant argument) -> QCoro::Task<QVariant> {
        const auto valeur = d->reglages.lire(argument.toString());
        co_return valeur ? QVariant(*valeur) : QVariant();
    });
    canal.definirGestionnaireHote(QStringLiteral("retenir"), [this](QVariant argument) -> QCoro::Task<QVariant> {
        const QVariantMap m = argument.toMap();
        const QString cle = m.value(QStringLiteral("cle")).toString();
        if (cle == QStringLiteral("theme") || cle == QStringLiteral("derniereBoutique"))
            d->reglages.ecrire(cle, m.value(QStringLiteral("valeur")).toString());
        co_return QVariant();
    });
}

Hote::~Hote()
{
    for (const char *m : {"preference", "retenir"})
        d->canal.retirerGestionnaireHote(QString::fromLatin1(m));
}

void Hote::installerProgramme(QWidget *racine)
{
    d->fenetre->couches->insertWidget(0, racine);
}

void Hote::montrer() { d->fenetre->show(); }

QWidget *Hote::fenetre() const { return d->fenetre.get(); }

} // namespace hote
