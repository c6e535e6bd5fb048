// A shop day in the stand-in service's page, added to its /gestion pages by scripts/journee.sh.
// On the log-in page it opens the day's shop itself; on the shop it moves between heavy views
// every PERIODE ms: large tables built and dropped, images, a theme change, a notification, a
// download, a dialog now and then, a receipt printed on the user's click, and every few views a
// fresh load of /gestion?vue=<a new name>. Every load of the shop is reported to /_test/rapport,
// so the service's journal tells the page's own loads (a new view) from the program's reloads (a
// view already asked for).
(function () {
  var PERIODE = 3000;
  var VUES_PAR_CHARGEMENT = 4;
  var boutique = {nom: 'Journee', code: 'Journee-2026', tel: '0700000000', pays: 'CI'};
  // A desktop with nobody at it (the Wayland run): no dialog, no download to allow.
  var utilisateur = typeof JOURNEE_SANS_UTILISATEUR === 'undefined';

  function poster(chemin, corps, suite) {
    var x = new XMLHttpRequest();
    x.open('POST', location.origin + chemin);
    x.setRequestHeader('Content-Type', 'application/json');
    x.onloadend = function () { if (suite) suite(x.status); };
    x.send(JSON.stringify(corps));
  }
  function numero(nom) { return Number(sessionStorage.getItem('journee_' + nom) || 0); }
  function noter(nom, n) { sessionStorage.setItem('journee_' + nom, String(n)); }
  // Never the same twice: a view asked for again can only be a reload.
  function nouvelleVue() { return Math.random().toString(36).slice(2); }

  if (!document.querySelector('.shell')) {
    if (!document.querySelector('.login'))
      return;
    var ouvrir = function () { location.replace(location.origin + '/gestion?vue=' + nouvelleVue()); };
    poster('/api/signup', boutique, function (s) {
      if (s >= 200 && s < 300) ouvrir();
      else poster('/api/login', {nom: boutique.nom, code: boutique.code}, ouvrir);
    });
    return;
  }

  var vue = new URLSearchParams(location.search).get('vue') || '';
  poster('/_test/rapport', {vue: vue, date: Date.now()});

  var main = document.querySelector('main');
  var zone = document.createElement('section');
  main.appendChild(zone);
  var liens = [];

  function vider() {
    zone.textContent = '';
    liens.forEach(function (l) { URL.revokeObjectURL(l); });
    liens = [];
  }
  function tableau(lignes, colonnes) {
    var t = document.createElement('table');
    for (var i = 0; i < lignes; ++i) {
      var r = t.insertRow();
      for (var j = 0; j < colonnes; ++j)
        r.insertCell().textContent = 'Article ' + i + '·' + j + ' ' + (i * 37 + j * 101) % 9973 + ' FCFA';
    }
    zone.appendChild(t);
  }
  function images(nombre) {
    for (var k = 0; k < nombre; ++k) {
      var c = document.createElement('canvas');
      c.width = 320; c.height = 240;
      var g = c.getContext('2d');
      for (var b = 0; b < 40; ++b) {
        g.fillStyle = 'hsl(' + ((k * 47 + b * 13) % 360) + ',70%,50%)';
        g.fillRect((b * 29) % 320, (b * 17) % 240, 60, 40);
      }
      c.toBlob(function (blob) {
        var l = URL.createObjectURL(blob);
        liens.push(l);
        var img = new Image(160, 120);
        img.src = l;
        zone.appendChild(img);
      });
    }
  }

  // The user's click in the page prints the receipt of the view shown.
  document.addEventListener('click', function () { window.print(); });

  var pas = numero('pas');
  setInterval(function () {
    noter('pas', ++pas);
    vider();
    switch (pas % 12) {
    case 0: case 6: tableau(1500, 8); break;
    case 1: case 7: images(24); break;
    case 2: document.getElementById('bascule-theme').click(); tableau(300, 6); break;
    case 3: try { new Notification('Vente enregistrée', {body: 'Vue ' + vue + ', pas ' + pas}); } catch (e) {} break;
    case 4: if (utilisateur) document.getElementById('export').click(); else images(4); break;
    case 5: images(8); tableau(600, 8); break;
    case 8: if (utilisateur && pas % 36 === 8) alert('Stock bas : pagne wax'); else tableau(800, 4); break;
    case 9: if (utilisateur && pas % 36 === 21) confirm('Clôturer la caisse ?'); else images(12); break;
    default: tableau(1000, 6);
    }
    if (pas % VUES_PAR_CHARGEMENT === VUES_PAR_CHARGEMENT - 1)
      location.href = location.origin + '/gestion?vue=' + nouvelleVue();
  }, PERIODE);
})();
