// The stand-in web client's screens: the login code while logged out, the chat list once logged
// in, the page title as the client changes it, the customer panel for trying the robot without a
// phone, and the SIM control API for tests.
//
// URL parameters: autologin=<seconds> logs in by itself that long after the code shows;
// qr=<seconds> renews the login code that often (20 by default, 0 never); me=<number> is the
// account's own number; session=off ignores a login kept from an earlier visit; render=off draws
// no chat list or panel (benches).
(function () {
  'use strict';

  const M = window.__waModules;
  const params = new URLSearchParams(location.search);
  const SESSION_KEY = 'pakumo-sim-session';
  const BASE_TITLE = 'WhatsApp';
  // The client goes through these titles while it loads after a login; the driver counts title
  // changes to know when the logged-in page is there.
  const LOADING_TITLES = ['Conectando… · WhatsApp', 'Carregando conversas… · WhatsApp', 'Sincronizando… · WhatsApp', BASE_TITLE];
  const TITLE_STEP_MS = 250;

  const $ = (id) => document.getElementById(id);

  let qrReference = 0;
  let qrPayload = '';
  let qrTimer = null;
  let autoLoginTimer = null;
  let titleTimer = null;
  let loadingDone = false;
  let selectedChatId = null;
  let renderPending = false;

  if (params.get('me')) M.Session.setOwnNumber(params.get('me'));

  // -------------------------------------------------------------------------------------------
  // Login screen.

  function qrSeconds() {
    const value = params.get('qr');
    if (value === null || value === '') return 20;
    const seconds = Number(value);
    return Number.isFinite(seconds) && seconds >= 0 ? seconds : 20;
  }

  function drawQr() {
    const canvas = $('qr-canvas');
    if (canvas) qrPayload = window.SimQrCode.draw(canvas, 'pakumo-sim:' + M.Conn.me + ':' + qrReference);
  }

  function showLogin() {
    $('landing').hidden = false;
    $('app').hidden = true;
    // The code is the page's first canvas; it exists only while the code is shown.
    if (!$('qr-canvas')) {
      const canvas = document.createElement('canvas');
      canvas.id = 'qr-canvas';
      canvas.setAttribute('aria-label', 'QR code de login');
      $('qr-holder').appendChild(canvas);
    }
    drawQr();
    clearInterval(qrTimer);
    const seconds = qrSeconds();
    if (seconds > 0) {
      qrTimer = setInterval(() => {
        qrReference += 1;
        drawQr();
      }, seconds * 1000);
    }
    const autologin = Number(params.get('autologin'));
    clearTimeout(autoLoginTimer);
    if (params.get('autologin') !== null && Number.isFinite(autologin) && autologin >= 0) {
      autoLoginTimer = setTimeout(login, autologin * 1000);
    }
    updatePanelState();
  }

  function hideLogin() {
    clearInterval(qrTimer);
    clearTimeout(autoLoginTimer);
    const canvas = $('qr-canvas');
    if (canvas) canvas.remove();
    qrPayload = '';
    $('landing').hidden = true;
    $('app').hidden = false;
  }

  // -------------------------------------------------------------------------------------------
  // Logging in and out.

  function login() {
    if (M.Conn.loggedIn) return false;
    hideLogin();
    M.Session.start();
    try {
      localStorage.setItem(SESSION_KEY, JSON.stringify({ me: M.Conn.me }));
    } catch (error) {
      // Storage may be refused (private profile); the login then lasts for this visit only.
    }
    loadingDone = false;
    let step = 0;
    clearInterval(titleTimer);
    document.title = LOADING_TITLES[step];
    titleTimer = setInterval(() => {
      step += 1;
      if (step < LOADING_TITLES.length) document.title = LOADING_TITLES[step];
      if (step >= LOADING_TITLES.length - 1) {
        clearInterval(titleTimer);
        loadingDone = true;
        updateTitle();
      }
    }, TITLE_STEP_MS);
    scheduleRender();
    updatePanelState();
    return true;
  }

  // The phone ended the session (or the operator logged out from the phone).
  function logout() {
    if (!M.Conn.loggedIn) return false;
    clearInterval(titleTimer);
    try {
      localStorage.removeItem(SESSION_KEY);
    } catch (error) {
      // nothing stored
    }
    M.Session.end();
    selectedChatId = null;
    loadingDone = false;
    document.title = BASE_TITLE;
    qrReference += 1;
    showLogin();
    scheduleRender();
    return true;
  }

  function storedSession() {
    if (params.get('session') === 'off') return null;
    try {
      return JSON.parse(localStorage.getItem(SESSION_KEY) || 'null');
    } catch (error) {
      return null;
    }
  }

  function updateTitle() {
    if (!M.Conn.loggedIn || !loadingDone) return;
    const unread = M.Chat.models.filter((c) => c.unreadCount > 0).length;
    const title = unread > 0 ? '(' + unread + ') ' + BASE_TITLE : BASE_TITLE;
    if (document.title !== title) document.title = title;
  }

  // -------------------------------------------------------------------------------------------
  // Text rendering with WhatsApp mark-up: *bold*, _italic_, ~strike~, ```mono```. Line breaks are
  // kept by the style (pre-wrap).

  function escapeHtml(text) {
    return String(text).replace(/[&<>"']/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&#39;' })[c]);
  }

  function markup(text) {
    return escapeHtml(text)
      .replace(/```([\s\S]+?)```/g, '<code>$1</code>')
      .replace(/(^|[\s(])\*([^*\n]+)\*(?=$|[\s).,!?:;])/gm, '$1<strong>$2</strong>')
      .replace(/(^|[\s(])_([^_\n]+)_(?=$|[\s).,!?:;])/gm, '$1<em>$2</em>')
      .replace(/(^|[\s(])~([^~\n]+)~(?=$|[\s).,!?:;])/gm, '$1<del>$2</del>');
  }

  function clock(seconds) {
    const d = new Date(seconds * 1000);
    return String(d.getHours()).padStart(2, '0') + ':' + String(d.getMinutes()).padStart(2, '0');
  }

  function displayName(id) {
    const contact = M.Contact.get(id);
    if (!contact) return M.Util.formatNumber(id);
    return contact.name || contact.pushname || contact.formattedName;
  }

  // One message bubble. Media show their picture or file name, locations their coordinates.
  function bubble(msg, mine) {
    const div = document.createElement('div');
    div.className = 'bubble ' + (mine ? 'out' : 'in') + (msg.company ? ' company' : '');
    let html = '';
    if (msg.type === 'image' && msg.base64) {
      html += '<img class="media" alt="" src="' + escapeHtml(msg.base64) + '">';
    } else if (msg.type === 'document') {
      html += '<div class="file">📄 ' + escapeHtml(msg.fileName || 'arquivo') + '</div>';
    } else if (msg.type === 'location') {
      html += '<div class="file">📍 ' + Number(msg.lat).toFixed(5) + ', ' + Number(msg.lng).toFixed(5) + '</div>';
    } else if (msg.type === 'vcard') {
      html += '<div class="file">👤 ' + escapeHtml(msg.contactName || 'contato') + '</div>';
    }
    if (msg.text) html += '<div class="text">' + markup(msg.text) + '</div>';
    html += '<div class="meta">' + clock(msg.t) + (mine && msg.ack != null ? ' ' + ticks(msg.ack) : '') + '</div>';
    div.innerHTML = html;
    return div;
  }

  function ticks(ack) {
    return ack >= 3 ? '<span class="read">✓✓</span>' : ack >= 2 ? '✓✓' : '✓';
  }

  // -------------------------------------------------------------------------------------------
  // Chat list and open chat (the client's own view).

  function scheduleRender() {
    if (renderPending) return;
    renderPending = true;
    setTimeout(() => {
      renderPending = false;
      render();
    }, 0);
  }

  // render=off (benches): only the title follows the chats; the lists are not drawn, so that the
  // page's own drawing of hundreds of chats does not compete with the robot for the processor.
  const drawing = params.get('render') !== 'off';

  function render() {
    updateTitle();
    if (!drawing) return;
    renderChatList();
    renderOpenChat();
    renderPanel();
  }

  function lastText(chat) {
    const msg = chat.msgs[chat.msgs.length - 1];
    if (!msg) return '';
    if (msg.isNotification) return 'Grupo atualizado';
    if (msg.type === 'image') return '📷 ' + (msg.caption || 'Foto');
    if (msg.type === 'document') return '📄 ' + (msg.filename || 'Documento');
    if (msg.type === 'location') return '📍 Localização';
    if (msg.type === 'vcard') return '👤 Contato';
    return msg.body.split('\n')[0];
  }

  function renderChatList() {
    const list = $('chat-list');
    list.textContent = '';
    const chats = M.Chat.models.slice().sort((a, b) => b.t - a.t);
    for (const chat of chats) {
      const item = document.createElement('button');
      item.type = 'button';
      item.className = 'chat-item' + (chat.id === selectedChatId ? ' selected' : '');
      item.innerHTML =
        '<span class="avatar">' + escapeHtml((displayName(chat.id) || '?').trim().charAt(0).toUpperCase()) + '</span>' +
        '<span class="chat-main"><span class="chat-name">' + escapeHtml(displayName(chat.id)) + '</span>' +
        '<span class="chat-last">' + escapeHtml(lastText(chat)) + '</span></span>' +
        '<span class="chat-side"><span class="chat-time">' + clock(chat.t) + '</span>' +
        (chat.unreadCount > 0 ? '<span class="badge">' + chat.unreadCount + '</span>' : '') + '</span>';
      item.addEventListener('click', () => {
        selectedChatId = chat.id;
        scheduleRender();
      });
      list.appendChild(item);
    }
    $('no-chats').hidden = chats.length > 0;
  }

  function renderOpenChat() {
    const chat = selectedChatId ? M.Chat.get(selectedChatId) : null;
    $('open-chat-name').textContent = chat ? displayName(chat.id) : '';
    const box = $('open-chat-messages');
    box.textContent = '';
    $('open-chat').hidden = !chat;
    $('intro').hidden = !!chat;
    if (!chat) return;
    for (const msg of chat.msgs) {
      if (msg.isNotification) continue;
      box.appendChild(bubble({
        type: msg.type,
        text: msg.type === 'image' || msg.type === 'document' ? msg.caption : msg.type === 'vcard' ? '' : msg.body,
        base64: msg.dataUrl,
        fileName: msg.filename,
        lat: msg.lat,
        lng: msg.lng,
        t: msg.t,
        ack: msg.ack,
        contactName: msg.subType,
      }, msg.fromMe));
    }
    box.scrollTop = box.scrollHeight;
  }

  // -------------------------------------------------------------------------------------------
  // Customer panel: the other end of the line. Its transcripts outlive the robot's chats, which
  // the robot may delete.

  const transcripts = new Map(); // contact id -> [{mine, type, text, ...}]
  let panelContact = '5581998765432@c.us';

  function transcriptOf(id) {
    if (!transcripts.has(id)) transcripts.set(id, []);
    return transcripts.get(id);
  }

  function panelContacts() {
    const ids = new Set(M.Session.addressBook.map((entry) => entry.id));
    for (const id of transcripts.keys()) ids.add(id);
    for (const c of M.Contact.models) if (c.isUser && !c.isMe) ids.add(c.id);
    return Array.from(ids);
  }

  function renderPanel() {
    const select = $('panel-contact');
    const ids = panelContacts();
    const labels = ids.map((id) => customerName(id) + ' (' + M.Util.formatNumber(id) + ')');
    if (select.options.length !== ids.length || Array.from(select.options).some((o, i) => o.value !== ids[i] || o.textContent !== labels[i])) {
      select.textContent = '';
      ids.forEach((id, i) => {
        const option = document.createElement('option');
        option.value = id;
        option.textContent = labels[i];
        select.appendChild(option);
      });
    }
    select.value = panelContact;
    const box = $('panel-messages');
    box.textContent = '';
    for (const entry of transcriptOf(panelContact)) box.appendChild(bubble(entry, !entry.fromRobot));
    box.scrollTop = box.scrollHeight;
  }

  function updatePanelState() {
    const on = M.Conn.loggedIn;
    for (const id of ['panel-text', 'panel-send', 'panel-location', 'panel-company']) $(id).disabled = !on;
    $('panel-status').textContent = on ? 'Conectado a ' + M.Util.formatNumber(M.Conn.me) : 'Aguardando login do WhatsApp Web';
  }

  // Names the customers give themselves (their push names), by id.
  const names = {};
  for (const entry of M.Session.addressBook) names[entry.id] = entry.pushname;

  function customerName(id) {
    const entry = M.Session.addressBook.find((e) => e.id === id);
    return (entry && entry.name) || names[id] || displayName(id);
  }

  function panelSend(extra) {
    const textarea = $('panel-text');
    const body = extra && extra.lat != null ? textarea.value : textarea.value.replace(/\s+$/, '');
    if (!body && !(extra && extra.lat != null)) return;
    const contact = M.Contact.get(panelContact);
    receive(Object.assign({
      from: panelContact,
      pushname: (contact && contact.pushname) || names[panelContact] || '',
      body: body,
      phone: lidPhones[panelContact] || '',
    }, extra || {}));
    textarea.value = '';
    textarea.focus();
  }

  // The company's attendant writes the panel's text in the chosen customer's chat.
  function panelCompanyWrite() {
    const textarea = $('panel-text');
    const body = textarea.value.replace(/\s+$/, '');
    if (!body.trim()) return;
    companyWrites({ to: panelContact, body: body });
    textarea.value = '';
    textarea.focus();
  }

  // Private ids the panel added, with the number their messages show ('' for none).
  const lidPhones = {};

  function addPanelContact() {
    const number = M.Util.digitsOf($('panel-new-number').value);
    if (number.length < 10) {
      $('panel-new-number').focus();
      return;
    }
    const lid = $('panel-new-lid').checked;
    const id = number + (lid ? M.Util.LID_SUFFIX : M.Util.USER_SUFFIX);
    if (lid) lidPhones[id] = M.Util.digitsOf($('panel-new-phone').value);
    $('panel-new-lid').checked = false;
    $('panel-new-phone').value = '';
    const pushname = $('panel-new-name').value.trim();
    if (pushname) names[id] = pushname;
    transcriptOf(id);
    panelContact = id;
    $('panel-new-number').value = '';
    $('panel-new-name').value = '';
    scheduleRender();
  }

  // -------------------------------------------------------------------------------------------
  // Model events.

  M.Chat.on('change', scheduleRender).on('add', scheduleRender).on('remove', scheduleRender);
  M.Msg.on('change:ack', scheduleRender);
  M.Chat.on('sent', (entry, msg) => {
    transcriptOf(entry.to).push({
      fromRobot: true,
      type: entry.type,
      text: entry.text,
      base64: entry.base64,
      fileName: entry.fileName,
      lat: entry.lat,
      lng: entry.lng,
      contactName: entry.contactName,
      t: entry.t,
      msg: msg,
    });
    scheduleRender();
  });
  M.Chat.on('company', (msg, chat) => {
    transcriptOf(chat.id).push({ fromRobot: true, company: true, type: msg.type, text: msg.body, t: msg.t });
    scheduleRender();
  });
  M.Chat.on('incoming', (msg, chat) => {
    if (!chat.isGroup) {
      transcriptOf(chat.id).push({ fromRobot: false, type: msg.type, text: msg.body, lat: msg.lat, lng: msg.lng, t: msg.t });
    }
    scheduleRender();
  });

  // -------------------------------------------------------------------------------------------
  // Control API for tests and the demo.

  function receive(fields) {
    if (!fields || !fields.from) throw new Error('SIM.receive needs "from"');
    return M.Incoming.receive(fields).id;
  }

  function companyWrites(fields) {
    if (!fields || !fields.to) throw new Error('SIM.companyWrites needs "to"');
    return M.Company.write(fields).id;
  }

  function copy(list) {
    return JSON.parse(JSON.stringify(list));
  }

  window.SIM = Object.freeze({
    login: login,
    logout: logout,
    isLoggedIn: () => M.Conn.loggedIn,
    // {from, pushname, body} plus optional lat/lng (a location) or group (a group id); returns the
    // new message's id.
    receive: receive,
    // {to, body}: a person of the company writes in that chat from the phone (not through the
    // robot's commands, so not in sent()); returns the new message's id.
    companyWrites: companyWrites,
    // What the robot sent, in order: {id, to, type, text, t} plus fileName, caption, mimetype,
    // base64 and size for files, lat/lng for locations, vcard for contact cards, link for links.
    sent: () => copy(M.Log.sent),
    // The chat ids the robot marked read, one entry per time.
    read: () => copy(M.Log.seen),
    // The chat ids the robot deleted.
    deleted: () => copy(M.Log.deleted),
    // The chat ids "typing..." was shown in, one entry per time.
    composing: () => copy(M.Log.composing),
    clear: () => M.Log.clear(),
    chats: () => M.Chat.models.map((c) => ({ id: c.id, isGroup: c.isGroup, unreadCount: c.unreadCount, messages: c.msgs.length })),
    setBattery: (level, plugged) => M.Conn.setBattery(level, plugged),
    setPhoneOnline: (online) => {
      M.Conn.phoneOnline = !!online;
    },
    // A number the server reports as not on WhatsApp.
    setWithoutWhatsApp: (number) => M.noWhatsApp.add(M.Util.toChatId(number)),
    qrReference: () => qrReference,
    // The text the login code on the page holds; '' while none is shown.
    qrPayload: () => qrPayload,
  });

  // -------------------------------------------------------------------------------------------
  // Start.

  document.addEventListener('DOMContentLoaded', () => {
    $('scan-button').addEventListener('click', login);
    $('logout-button').addEventListener('click', logout);
    $('panel-send').addEventListener('click', () => panelSend());
    $('panel-location').addEventListener('click', () => panelSend({ lat: -8.0476, lng: -34.877 }));
    $('panel-text').addEventListener('keydown', (event) => {
      if (event.key === 'Enter' && !event.shiftKey) {
        event.preventDefault();
        panelSend();
      }
    });
    $('panel-contact').addEventListener('change', (event) => {
      panelContact = event.target.value;
      scheduleRender();
    });
    $('panel-add').addEventListener('click', addPanelContact);
    $('panel-company').addEventListener('click', panelCompanyWrite);
    $('own-number').textContent = M.Util.formatNumber(M.Conn.me);

    const session = storedSession();
    if (session && session.me === M.Conn.me) {
      $('landing').hidden = true;
      login();
    } else {
      showLogin();
    }
    render();
  });
})();
