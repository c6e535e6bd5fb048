#pragma once

#include <QString>
#include <QVariant>

#include <optional>

namespace korva {

// What the missing-component notice says where the program runs, and what its button asks of the
// host. Each system has its own file, chosen when the program is built.
struct NoticeComposant {
    QString titre;
    QString explication;
    QString libelleBouton;
    QString methode; // the host's method the button calls, with `argument`
    QVariant argument;
};
NoticeComposant noticeComposant();

// Windows: the official download page of the web view runtime (a build setting).
QString adresseInstallationComposant();

// The note under the button once the host answered it with `reponse`; none when there is nothing
// more to say.
std::optional<QString> noteApresReparation(const QVariant &reponse);

} // namespace korva
