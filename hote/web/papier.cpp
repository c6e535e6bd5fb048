/*
 * Builds the two scripts that put a page in light theme for paper and back, and writes the
 * resulting PDF. The first script's JSON answer is the second one's input. Both have to run in the
 * same script world, because the added style is passed on through window.__korvaEncre.
 */
#include "hote/web/papier.h"

#include <QFile>

namespace web {

// The program sets the theme on the root element; the page's print rules, when it has some, are
// its own business.
QString scriptPapier()
{
    // A sheet whose rules cannot be read throws, and the catch moves on to the next one. While the
    // added style is in the page, a second run meets its print rule and returns an empty string.
    // With data-theme "dark" the answer holds "theme":"dark"; with no attribute it holds null,
    // which later means removing it.
    return QStringLiteral(R"JS((function(){
  var regles = /(^|[^a-z-])print([^a-z-]|$)/i;
  for (var i = 0; i < document.styleSheets.length; i++) {
    var feuille = document.styleSheets[i];
    try {
      if (feuille.media && regles.test(feuille.media.mediaText)) return '';
      var r = feuille.cssRules;
      for (var j = 0; j < r.length; j++) if (r[j].media && regles.test(r[j].media.mediaText)) return '';
    } catch (e) {}
  }
  var d = document.documentElement;
  if (!d) return '';
  var avant = {theme: d.getAttribute('data-theme'), schema: d.style.colorScheme};
  d.setAttribute('data-theme', 'light');
  d.style.colorScheme = 'light';
  // Without backgrounds, words drawn light on a dark band would vanish: on paper they are black.
  var encre = document.createElement('style');
  encre.textContent = '@media print { :root, :root * { color: #000 !important; -webkit-text-fill-color: #000 !important; } }';
  (document.head || d).appendChild(encre);
  window.__korvaEncre = encre;
  // The screen gets its theme back as soon as the document is laid out for paper, not once the
  // toolkit has drawn every page.
  window.addEventListener('afterprint', function () {
    if (encre.parentNode) encre.parentNode.removeChild(encre);
    if (d.getAttribute('data-theme') !== 'light') return;
    if (avant.theme === null) d.removeAttribute('data-theme'); else d.setAttribute('data-theme', avant.theme);
    d.style.colorScheme = avant.schema || '';
  }, {once: true});
  return JSON.stringify(avant);
})())JS");
}

// May run after the afterprint listener has done the same work: a theme that is no longer 'light'
// is left as it is.
QString scriptEcran(const QString &avant)
{
    // `avant` is JSON from the script above: a literal of the language as it stands.
    return QStringLiteral("(function(a){var e=window.__korvaEncre;if(e&&e.parentNode)e.parentNode.removeChild(e);"
                          "var d=document.documentElement;if(!d||!a||d.getAttribute('data-theme')!=='light')return;"
                          "if(a.theme===null)d.removeAttribute('data-theme');else d.setAttribute('data-theme',a.theme);"
                          "d.style.colorScheme=a.schema||'';})(")
        + avant + QStringLiteral(")");
}

bool ecrirePdf(const QString &chemin, const QByteArray &pdf)
{
    QFile fichier(chemin);
    // A short write counts as failure, and the flush brings out errors that buffering would hide
    // until the file closes.
    if (!pdf.isEmpty() && fichier.open(QIODevice::WriteOnly) && fichier.write(pdf) == pdf.size() && fichier.flush())
        return true;
    // Closed first, since some systems refuse to remove an open file. A file that stood at this
    // path before goes too, even when the PDF is empty.
    fichier.close();
    QFile::remove(chemin);
    return false;
}

} // namespace web
