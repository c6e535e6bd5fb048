// X11: whether the session's X server answers.

#include "hote/affichage_linux.h"

#include <QByteArrayList>

namespace hote {

bool x11Joignable()
{
    const QByteArray affichage = qgetenv("DISPLAY");
    if (affichage.isEmpty())
        return false;
    // ":N" or ":N.S" is this machine's server N; another host is left for the toolkit to reach.
    if (!affichage.startsWith(':'))
        return true;
    const QByteArray numero = affichage.mid(1).split('.').value(0);
    return socketRepond("@/tmp/.X11-unix/X" + numero) || socketRepond("/tmp/.X11-unix/X" + numero);
}

} // namespace hote
