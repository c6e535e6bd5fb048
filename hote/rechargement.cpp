/*
 * Keeps the reload keys in a static table, built at the first call and handed out by reference.
 */
#include "hote/rechargement.h"

namespace hote {

const std::vector<ToucheRechargement> &touchesRechargement()
{
    static const std::vector<ToucheRechargement> touches = {
        {QKeySequence(Qt::Key_F5), false},
        {QKeySequence(Qt::CTRL | Qt::Key_R), false},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R), true},
    };
    return touches;
}

} // namespace hote
