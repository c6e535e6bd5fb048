/*
 * Builds the service's two HTML pages as UTF-8 strings, plus a small CSV text. The page functions
 * put together their content and a script defining klPage, then hand both to corps, which wraps
 * them in the shared head, adds the theme script and applies the test variants from OptionsPage.
 * Nothing is kept between calls. Ids in the markup and in the scripts must stay in step, since
 * klTheme and klPage find their elements by id.
 */
#include "service-demo/pages.h"

namespace demo {

namespace {

// One look for both pages. Without a stored choice the root has no "data-theme" and shows dark.
// The header and footer differ from the body so the top and bottom edges can be told apart.
const char *const entete = R"(<!doctype html>
<html lang="fr">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<meta name="theme-color" content="#081226">
<title>KorvaLune · Gestion</title>
<style>
:root{--fond:#081226;--haut:#0F1D3A;--sur-haut:#EEF3FC;--bas:#0B1630;--texte:#EEF3FC;--discret:#7F8EAA;--carte:#0F1D3A;--bordure:#1F3358;--champ:#0B1630;--primaire:#F28C18;--sur-primaire:#0D2A5C;color-scheme:dark}
:root[data-theme=light]{--fond:#F5F7FB;--haut:#0D2A5C;--sur-haut:#FFFFFF;--bas:#E3E9F3;--texte:#0F1E3A;--discret:#687489;--carte:#FFFFFF;--bordure:#D6DFEC;--champ:#FFFFFF;--primaire:#0D2A5C;--sur-primaire:#FFFFFF;color-scheme:light}
html,body{margin:0;min-height:100%}
body{background:var(--fond);color:var(--texte);font:15px/1.5 "DejaVu Sans",Arial,sans-serif}
header{position:fixed;top:0;left:0;right:0;height:56px;box-sizing:border-box;padding:0 20px;display:flex;align-items:center;gap:16px;background:var(--haut);color:var(--sur-haut)}
header .marque{font-weight:bold;flex:1}header .marque b{color:#F28C18}
footer{position:fixed;bottom:0;left:0;right:0;height:40px;box-sizing:border-box;padding:0 20px;display:flex;align-items:center;background:var(--bas);color:var(--discret);font-size:13px}
main{padding:88px 20px 72px;max-width:720px;margin:0 auto}
.carte{background:var(--carte);border:1px solid var(--bordure);border-radius:16px;padding:24px}
button{font:inherit;border-radius:10px;border:1px solid var(--bordure);padding:6px 14px;background:var(--carte);color:var(--texte);cursor:pointer}
button.primaire{background:var(--primaire);color:var(--sur-primaire);border-color:var(--primaire)}
label{display:block;margin:12px 0;color:var(--discret)}
input{display:block;width:100%;box-sizing:border-box;margin-top:4px;padding:10px;font:inherit;border-radius:10px;border:1px solid var(--bordure);background:var(--champ);color:var(--texte)}
.discret{color:var(--discret)}#message{min-height:1.5em;color:#FB7185}
a{color:var(--primaire)}:root:not([data-theme=light]) a{color:#FFB35C}
.si-clair{display:none}:root[data-theme=light] .si-clair{display:inline}:root[data-theme=light] .si-sombre{display:none}
.anime{height:8px;border-radius:4px;margin:24px 0;background:#F28C18;animation:kl-pouls 1.2s ease-in-out infinite alternate}
@keyframes kl-pouls{from{background:#F28C18;width:20%}to{background:#FFB35C;width:100%}}
</style>
<script>
(function(){try{var t=localStorage.getItem('kl_theme');if(t==='light'||t==='dark'){document.documentElement.setAttribute('data-theme',t);document.querySelector('meta[name=theme-color]').setAttribute('content',t==='light'?'#F5F7FB':'#081226');}}catch(e){}})();
</script>
</head>
<body>
)";

// Writes the same three things as the program's theme script, so either side can switch.
const char *const scriptTheme = R"(
function klTheme(){var b=document.getElementById('bascule-theme');if(!b||b.dataset.pret)return;b.dataset.pret='1';
b.addEventListener('click',function(){var t=document.documentElement.getAttribute('data-theme')==='light'?'dark':'light';
try{localStorage.setItem('kl_theme',t);}catch(e){}
document.documentElement.setAttribute('data-theme',t);
var m=document.querySelector('meta[name=theme-color]');if(m)m.setAttribute('content',t==='light'?'#F5F7FB':'#081226');});}
)";

// Both labels are in the markup and the style sheet hides one of them by data-theme, so a switch
// needs no text change. The label shown names the theme a click leads to: in the dark look it is
// "Thème clair".
const char *const boutonTheme =
    R"(<button type="button" id="bascule-theme" class="bascule-theme"><span class="si-sombre">Thème clair</span><span class="si-clair">Thème sombre</span></button>)";

const char *const piedDePage = "<footer>KorvaLune · Le logiciel de gestion de boutique</footer>\n";

// Only "</script" could end the element early; "<\/" means the same inside a script's strings.
std::string scriptEchappe(std::string script)
{
    for (size_t i = script.find("</"); i != std::string::npos; i = script.find("</", i + 3)) {
        // substr stops at the end of the text, so a script ending in "</" gives an empty piece and
        // no match. Case is ignored because HTML tag names ignore it: "</SCRIPT>" becomes
        // "<\/SCRIPT>", while "</div>" stays as it is.
        if (QString::fromStdString(script.substr(i + 2, 6)).compare(QLatin1String("script"), Qt::CaseInsensitive) == 0)
            script.insert(i + 1, 1, '\\');
    }
    return script;
}

// The content either goes straight into the body or waits for the first animation frame.
std::string corps(const std::string &contenu, const std::string &script, const OptionsPage &options)
{
    std::string page = entete;
    if (options.renduDiffere) {
        // A template's content is inert and document does not find the ids inside it, so klTheme
        // and klPage must wait until the clone has been appended. The script defines both
        // functions at once but calls them inside the frame callback.
        page += "<template id=\"rendu\">\n" + contenu + "</template>\n<script>" + scriptTheme + script
                + "requestAnimationFrame(function(){var t=document.getElementById('rendu');"
                  "document.body.appendChild(t.content.cloneNode(true));klTheme();klPage();});\n"
                  "</script>\n";
    } else {
        page += contenu + "<script>" + scriptTheme + script + "klTheme();klPage();\n</script>\n";
    }
    // Comes after the page's own script, so klTheme and klPage are already defined. With
    // renduDiffere it can still run before the frame callback, while the content is not yet in the
    // body.
    if (!options.script.empty())
        page += "<script>\n" + scriptEchappe(options.script) + "\n</script>\n";
    page += "</body>\n</html>\n";
    return page;
}

std::string animation(const OptionsPage &options)
{
    // The bar's style changes its width and colour without end, which keeps the page repainting;
    // aria-hidden keeps it from screen readers.
    return options.anime ? "<div class=\"anime\" aria-hidden=\"true\"></div>\n" : "";
}

} // namespace

// Fits text for HTML content and for attribute values in either kind of quote. It goes through the
// text once, so an ampersand it has just written is not escaped again: "A&B" gives "A&amp;B".
QString echapperHtml(const QString &texte)
{
    QString sortie;
    sortie.reserve(texte.size());
    for (const QChar c : texte) {
        switch (c.unicode()) {
        case '&': sortie += QLatin1String("&amp;"); break;
        case '<': sortie += QLatin1String("&lt;"); break;
        case '>': sortie += QLatin1String("&gt;"); break;
        case '"': sortie += QLatin1String("&quot;"); break;
        case '\'': sortie += QLatin1String("&#39;"); break;
        // A character outside the basic plane arrives as two surrogate units; neither matches a
        // case, so the pair is copied unchanged.
        default: sortie += c;
        }
    }
    return sortie;
}

// The two submit buttons differ by value, and the script picks the address from the one used.
// Pressing Enter counts as the first button, so it logs in. The phone field is not required, as a
// log-in does not send it.
std::string pageConnexion(const OptionsPage &options)
{
    const std::string contenu = std::string("<header><span class=\"marque\">Korva<b>Lune</b></span>")
                                + boutonTheme + "</header>\n<main>\n" + animation(options) + R"(<section class="login carte">
<h1>Connexion à votre boutique</h1>
<p class="discret">Ouvrez votre boutique depuis l’application KorvaLune, ou ici.</p>
<form id="formulaire">
<label>Nom de la boutique<input name="nom" autocomplete="username" required></label>
<label>Code d’accès<input name="code" type="password" autocomplete="current-password" required></label>
<label>Numéro WhatsApp (pour créer une boutique)<input name="tel" type="tel" autocomplete="tel"></label>
<p id="message" role="alert"></p>
<button type="submit" class="primaire" value="login">Se connecter</button>
<button type="submit" value="signup">Créer la boutique</button>
</form>
</section>
</main>
)" + piedDePage;

    // Success needs both a 2xx status and ok being true; location.replace then keeps the log-in
    // page out of the history. A body that is not JSON leaves j empty, so the message falls back
    // on the status: an empty 503 answer shows "Une erreur est survenue (503).". textContent shows
    // the server's error as text, not as markup.
    const std::string script = R"(
function klPage(){var f=document.getElementById('formulaire'),m=document.getElementById('message');
f.addEventListener('submit',function(e){e.preventDefault();
var inscription=e.submitter&&e.submitter.value==='signup';
var d={nom:f.nom.value,code:f.code.value};if(inscription){d.tel=f.tel.value;d.pays='';}
var x=new XMLHttpRequest();x.open('POST',inscription?'/api/signup':'/api/login');
x.setRequestHeader('Content-Type','application/json');
x.onload=function(){var j={};try{j=JSON.parse(x.responseText)||{};}catch(e){}
if(x.status>=200&&x.status<300&&j.ok===true){location.replace('/gestion');return;}
m.textContent=j.error||(x.status===401?'Boutique ou code incorrect.':'Une erreur est survenue ('+x.status+').');};
x.onerror=function(){m.textContent='Connexion au serveur impossible.';};
x.send(JSON.stringify(d));});}
)";
    return corps(contenu, script, options);
}

std::string pageBoutique(const QString &nom, const OptionsPage &options)
{
    // Escaped once and used in both the header and the heading; the raw nom must not go into the
    // markup, where a "<" could start a tag.
    const std::string nomHtml = echapperHtml(nom).toStdString();
    const std::string contenu =
        std::string("<div class=\"shell\">\n<header><span class=\"marque\">Korva<b>Lune</b> · ") + nomHtml
        + "</span>" + boutonTheme
        + "<button type=\"button\" id=\"deconnexion\">Se déconnecter</button></header>\n<main>\n"
        + animation(options) + "<h1>Boutique " + nomHtml + R"(</h1>
<section class="carte">
<p>Ventes du jour : <b>12</b> · Recette : <b>58 500 FCFA</b> · Articles en stock : <b>143</b></p>
<p><a id="export" href="/api/export.csv" download>Télécharger les ventes (CSV)</a></p>
</section>
</main>
)" + piedDePage
        + "</div>\n";

    // onloadend fires after success and failure alike, so the browser returns to /gestion in both
    // cases, and the server chooses the page there from the session.
    const std::string script = R"(
function klPage(){document.getElementById('deconnexion').addEventListener('click',function(){
var x=new XMLHttpRequest();x.open('POST','/api/logout');x.onloadend=function(){location.replace('/gestion');};x.send();});}
)";
    return corps(contenu, script, options);
}

// Semicolon-separated text with a header row and CRLF line ends; /api/export.csv sends it
// unchanged.
std::string exportVentes()
{
    // Fixed sample lines: the download itself is what later work needs, not real figures.
    return "date;article;quantite;montant\r\n"
           "2024-05-02;Pagne wax;3;15000\r\n"
           "2024-05-02;Savon karite;10;5000\r\n"
           "2024-05-03;Jus de bissap;24;12000\r\n";
}

} // namespace demo
