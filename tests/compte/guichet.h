#pragma once

#include "src/compte.h"

#include <QCoroSignal>
#include <QObject>
#include <QPointer>
#include <QVariantMap>

#include <optional>

namespace soutien {

// Stands for the home's submission step: records every form it is handed and answers only
// when the test says so.
class Guichet : public QObject {
    Q_OBJECT
public:
    int appels = 0;
    bool inscription = false;
    QVariantMap formulaire;
    bool enAttente = false;
    int reponsesLivrees = 0;

    // Forgets what was recorded, for the next case of a table.
    void remettre()
    {
        appels = reponsesLivrees = 0;
        inscription = enAttente = false;
        formulaire.clear();
        reponse.reset();
    }

    void repondre(std::optional<QString> texte)
    {
        reponse = std::move(texte);
        enAttente = false;
        emit repondu();
    }

    korva::Envoi envoi()
    {
        return [guichet = QPointer<Guichet>(this)](bool inscription, QVariantMap formulaire) {
            guichet->appels++;
            guichet->inscription = inscription;
            guichet->formulaire = formulaire;
            guichet->enAttente = true;
            return attendre(guichet);
        };
    }

    std::optional<QString> reponse;

signals:
    void repondu();

private:
    // A free coroutine, so no lambda capture has to outlive the call that made the task.
    static QCoro::Task<std::optional<QString>> attendre(QPointer<Guichet> guichet)
    {
        co_await qCoro(guichet.data(), &Guichet::repondu);
        if (!guichet)
            co_return std::nullopt;
        guichet->reponsesLivrees++;
        co_return guichet->reponse;
    }
};

} // namespace soutien
