/*
 * Describes a context menu request of a web view to the host as a hote::DemandeMenu and carries
 * the host's choice back to the engine. A view has to go through brancher first; demande then
 * remembers it, and executer and remplacerMot act on that view later. Both do nothing once the
 * view or its page is gone.
 */
#include "hote/web/menus.h"

#include "hote/web/portee.h"

#include <QWebEngineContextMenuRequest>
#include <QWebEnginePage>
#include <QWebEngineView>

#include <utility>

namespace web {

namespace {

QWebEnginePage::WebAction actionMoteur(hote::ActionMenu action)
{
    switch (action) {
    case hote::ActionMenu::annuler:
        return QWebEnginePage::Undo;
    case hote::ActionMenu::retablir:
        return QWebEnginePage::Redo;
    case hote::ActionMenu::couper:
        return QWebEnginePage::Cut;
    case hote::ActionMenu::copier:
        return QWebEnginePage::Copy;
    case hote::ActionMenu::coller:
        return QWebEnginePage::Paste;
    case hote::ActionMenu::toutSelectionner:
        return QWebEnginePage::SelectAll;
    case hote::ActionMenu::copierLien:
        return QWebEnginePage::CopyLinkToClipboard;
    case hote::ActionMenu::copierImage:
        return QWebEnginePage::CopyImageToClipboard;
    case hote::ActionMenu::enregistrerImage:
        return QWebEnginePage::DownloadImageToDisk;
    }
    return QWebEnginePage::NoWebAction;
}

} // namespace

// The address is asked for again at each image request, so a changed service is followed. The host
// is held by reference and must outlive this object.
MenusPages::MenusPages(hote::SuiviVue &suivi, std::function<QUrl()> service) : suivi(suivi), service(std::move(service))
{
}

void MenusPages::brancher(QWebEngineView *vue)
{
    // The engine hands its requests to the view's owner under this policy, and shows nothing.
    vue->setContextMenuPolicy(Qt::CustomContextMenu);
    // The connection ends with the view, but the lambda holds a bare this: this object must exist
    // as long as a plugged view can ask for a menu.
    QObject::connect(vue, &QWidget::customContextMenuRequested, vue, [this, vue] { demande(vue); });
}

void MenusPages::demande(QWebEngineView *vue)
{
    const QWebEngineContextMenuRequest *r = vue->lastContextMenuRequest();
    if (!r || !vue->page())
        return;
    using R = QWebEngineContextMenuRequest;
    hote::DemandeMenu d;
    const R::EditFlags e = r->editFlags();
    // A field always takes a paste: with nothing focused the engine calls the whole document
    // editable on the menu key, and offers nothing to type in.
    d.champ = r->isContentEditable() && e.testFlag(R::CanPaste);
    d.motMalEcrit = r->misspelledWord();
    d.suggestions = r->spellCheckerSuggestions();
    d.selection = r->selectedText();
    d.lien = r->linkUrl();
    d.surImage = r->mediaType() == R::MediaTypeImage;
    if (d.surImage) {
        d.image = r->mediaUrl();
        // Needs both the page and the image to be of the service's origin: an image from
        // elsewhere, shown in the service's own page, gives false.
        d.imageEnregistrable = portee::telechargementAdmis(vue->page()->url(), d.image, service());
    }
    // Matched by position: a new or moved field in the host's type has to be followed here.
    d.editions = {e.testFlag(R::CanUndo), e.testFlag(R::CanRedo),  e.testFlag(R::CanCut),
                  e.testFlag(R::CanCopy), e.testFlag(R::CanPaste), e.testFlag(R::CanSelectAll)};
    d.position = vue->mapToGlobal(r->position());
    // Set before the host is told, so that an action picked during that call already finds its
    // view.
    derniere = vue;
    suivi.menuDemande(d, vue);
}

void MenusPages::executer(hote::ActionMenu action)
{
    if (derniere && derniere->page())
        derniere->page()->triggerAction(actionMoteur(action));
}

void MenusPages::remplacerMot(const QString &mot)
{
    if (derniere && derniere->page())
        derniere->page()->replaceMisspelledWord(mot);
}

} // namespace web
