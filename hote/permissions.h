#pragma once

#include "contrat/canal_fenetre.h"
#include "hote/vue_web.h"

#include <QString>
#include <QUrl>

#include <functional>

class QWidget;

namespace korva {
struct Palette;
}

namespace hote {

class Reglages;

enum class DecisionPermission { accordee, refusee, demander };

// What the page may reach. Only the service's own origin is ever granted anything: desktop
// notifications at once, the camera and the microphone (a barcode scanner) once the user said
// yes; the answer the user gave is kept for that origin. Everything else is refused at once.
class Permissions {
public:
    explicit Permissions(Reglages &reglages) : reglages(reglages) {}

    DecisionPermission decider(const QUrl &service, const QUrl &origine, Permission permission) const;
    // The user's answer, kept across runs (camera and microphone only).
    void retenir(const QUrl &origine, Permission permission, bool accordee);

private:
    Reglages &reglages;
};

// An origin as the user reads it and the settings keep it: "http://127.0.0.1:8123".
QString texteOrigine(const QUrl &origine);

// The question the user is asked, naming the origin.
QString questionPermission(const QUrl &origine, Permission permission);
// Asked once a session, the first time the shown page saves a file without the user's click.
QString questionTelechargements(const QUrl &origine);

// Asks `question` in a small dialog, window-modal over `parent`, in the program's colours when
// `palette` is given; never blocks. `suite` gets the answer, false when the dialog is closed
// without one.
void dialoguePermission(const QString &question, QWidget *parent, std::function<void(bool)> suite,
                        const korva::Palette *palette = nullptr);

// The settings key, and its bounds: a page cannot grow the settings file through it.
inline constexpr QLatin1StringView clePermissions = contrat::cle::permissions;
constexpr qsizetype originesRetenuesMaximum = 20;
constexpr qsizetype longueurOrigineMaximale = 200;

} // namespace hote
