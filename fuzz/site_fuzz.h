#pragma once

#include "plateforme/canal.h"
#include "plateforme/horloge_virtuelle.h"
#include "src/site_windows.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStringList>

#include <memory>
#include <optional>

// The page model on its real channel binding, with a stand-in host whose "executer" hands back
// what the fuzzer chose: SiteWindows::executer, decoder and the model's rules all run as shipped.
class BancFuzz {
public:
    // What the host replies to a script: the engine's text, a value that is not text (a host
    // that forgot to encode it), nothing, or the platform's error for a failed call.
    enum class Genre { texte, valeur, rien, echec };

    BancFuzz()
    {
        canal.definirGestionnaireHote(QStringLiteral("executer"),
                                      [this](QVariant script) { return executer(std::move(script)); });
        for (const char *methode : {"demarrer", "afficherSite", "couleurTitre", "recharger", "ouvrirDehors"})
            canal.definirGestionnaireHote(QString::fromLatin1(methode),
                                          [](QVariant) -> QCoro::Task<QVariant> { co_return QVariant(); });
        site = std::make_unique<korva::SiteWindows>(canal);
        site->ajouterEcouteur([this] { ++notifications; });
        horloge.executerEnAttente();
    }

    ~BancFuzz()
    {
        site->dispose();
        horloge.executerEnAttente();
    }

    // The host's next replies.
    void repondre(Genre g, QVariant v = {})
    {
        genre = g;
        valeur = std::move(v);
    }

    // How a task ended once the clock has run what is due.
    template <typename T>
    struct Issue {
        bool fini = false;
        bool erreur = false;
        T valeur{};
    };

    // Runs a task on the virtual clock until nothing more is due, and tells how it ended.
    template <typename T>
    std::shared_ptr<Issue<T>> mener(QCoro::Task<T> tache)
    {
        auto issue = std::make_shared<Issue<T>>();
        [](QCoro::Task<T> t, std::shared_ptr<Issue<T>> i) -> QCoro::Task<void> {
            try {
                i->valeur = co_await t;
            } catch (...) {
                i->erreur = true;
            }
            i->fini = true;
        }(std::move(tache), issue);
        horloge.executerEnAttente();
        return issue;
    }

    // One probe, run to its end.
    void sonder()
    {
        site->relire();
        horloge.executerEnAttente();
    }

    plateforme::HorlogeVirtuelle horloge;
    plateforme::Canal canal{QStringLiteral("korvalune/fenetre"), horloge};
    QStringList scripts;
    int notifications = 0;
    std::unique_ptr<korva::SiteWindows> site;

private:
    QCoro::Task<QVariant> executer(QVariant script)
    {
        scripts << script.toString();
        if (genre == Genre::echec)
            throw plateforme::ErreurAppel(QStringLiteral("echec"));
        if (genre == Genre::rien)
            co_return QVariant();
        co_return valeur;
    }

    Genre genre = Genre::rien;
    QVariant valeur;
};

// Every field a reader of the model can see, so that "nothing changed" is one comparison.
struct EtatSite {
    bool pagePrete, enEchec, reseauAbsent, rechargement, composantManquant;
    korva::PhaseSite phase;
    std::optional<bool> themeClair, themeChoisi;
    QRgb couleurHaut, couleurBas;
    bool ferme;
    qint64 generation;
    std::optional<qint64> dateEchec;

    static EtatSite de(const korva::Site &s)
    {
        return {s.pagePrete, s.enEchec,     s.reseauAbsent, s.rechargement, s.composantManquant, s.phase,
                s.themeClair, s.themeChoisi, s.couleurHaut,  s.couleurBas,   s.ferme,             s.generation,
                s.dateEchec};
    }
    bool operator==(const EtatSite &) const = default;
};

// A text read as one JSON value (any value, not only an array or an object), or nothing.
inline std::optional<QVariant> valeurJson(const QString &texte)
{
    QJsonParseError erreur;
    const QJsonDocument document = QJsonDocument::fromJson('[' + texte.toUtf8() + ']', &erreur);
    if (erreur.error != QJsonParseError::NoError || !document.isArray() || document.array().size() != 1)
        return std::nullopt;
    return document.array().first().toVariant();
}
