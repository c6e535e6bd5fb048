// A call from the host: method name, then any argument (JSON when it parses, else text).
#include "fuzz/fuzz_commun.h"
#include "plateforme/canal.h"
#include "plateforme/horloge_virtuelle.h"
#include "src/site_windows.h"

#include <QJsonDocument>
#include <QJsonArray>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *donnees, size_t taille)
{
    preparerFuzz();
    const QString texte = texteDe(donnees, taille);
    const qsizetype coupure = texte.indexOf(QChar(0));
    const QString methode = coupure < 0 ? texte : texte.left(coupure);
    const QString corps = coupure < 0 ? QString() : texte.mid(coupure + 1);
    QVariant argument;
    if (!corps.isEmpty()) {
        const QJsonDocument document = QJsonDocument::fromJson(QByteArray("[") + corps.toUtf8() + "]");
        argument = document.isArray() && document.array().size() == 1 ? document.array().at(0).toVariant() : QVariant(corps);
    }
    plateforme::HorlogeVirtuelle horloge;
    plateforme::Canal canal(QStringLiteral("korvalune/fenetre"), horloge);
    korva::SiteWindows site(canal);
    const bool pretAvant = site.pagePrete;
    bool fini = false;
    [&]() -> QCoro::Task<void> {
        try {
            co_await site.recu(methode, argument);
        } catch (...) {
            // A non-map argument makes the handler fail: the host gets the channel's error.
        }
        fini = true;
    }();
    horloge.avancer(3'000'000);
    EXIGER(fini);
    if (methode != QStringLiteral("etat"))
        EXIGER(site.pagePrete == pretAvant && !site.enEchec && !site.composantManquant);
    site.dispose();
    horloge.avancer(3'000'000);
    return 0;
}
