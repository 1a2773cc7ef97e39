// Stand-in automation script: the page functions the console calls, answering on the console in
// the driver's envelope. Test state lives in window.FIXTURE (set up by page.html).
if (!window.Store) { window.Store = { Chat: {}, WapQuery: {} }; }
window.Store.Chat.loaded = true;
window.Store.WapQuery.sendChatstateComposing = function (chat) {
  window.FIXTURE.calls.push(['composing', chat]);
};

function SetConsoleMessage(name, text) {
  console.log(JSON.stringify({ name: name, result: text }));
}

function answer(name, value) {
  SetConsoleMessage(name, JSON.stringify({ result: value }));
}

function note(name, args) {
  window.FIXTURE.calls.push([name].concat(Array.prototype.slice.call(args)));
}

window.WAPI = {
  getAllContacts: function () {
    note('getAllContacts', arguments);
    answer('getAllContacts', [{ id: '5511987654321@c.us', name: 'Ana' }, { id: '5511912345678@c.us', name: 'Bia' }]);
  },
  getAllGroups: function () { note('getAllGroups', arguments); answer('getAllGroups', ['g1@g.us', 'g2@g.us']); },
  getAllChats: function () { note('getAllChats', arguments); answer('getAllChats', window.FIXTURE.chats || []); },
  getUnreadMessages: function () { note('getUnreadMessages', arguments); answer('getUnreadMessages', window.FIXTURE.unread.splice(0)); },
  getBatteryLevel: function () { note('getBatteryLevel', arguments); answer('getBatteryLevel', 87); },
  isLoggedIn: function () { note('isLoggedIn', arguments); return true; },
  isConnected: function () { note('isConnected', arguments); answer('GetCheckIsConnected', true); },
  getDelivered: function () { note('getDelivered', arguments); },
  sendSeen: function (chat) { note('sendSeen', arguments); },
  deleteConversation: function (chat) { note('deleteConversation', arguments); },
  sendMessageToID: function (chat, text) { window.FIXTURE.sent.push({ kind: 'text', chat: chat, text: text }); },
  sendImage: function (data, chat, name, caption) {
    window.FIXTURE.sent.push({ kind: 'image', chat: chat, data: data, name: name, text: caption });
  },
  sendVCard: function (chat, card) { window.FIXTURE.sent.push({ kind: 'vcard', chat: chat, text: card }); },
  sendLinkWithAutoPreview: function (chat, link, text) {
    window.FIXTURE.sent.push({ kind: 'link', chat: chat, link: link, text: text });
  },
  sendLocation: function (chat, lat, lng, text) {
    window.FIXTURE.sent.push({ kind: 'location', chat: chat, lat: lat, lng: lng, text: text });
  },
  setMyName: function (name) { note('setMyName', arguments); },
  getMe: function () { note('getMe', arguments); answer('GetMe', { pushname: 'Zelmi', me: '5511999990000@c.us' }); }
};

function getMyNumber() {
  note('getMyNumber', arguments);
  answer('getMyNumber', '5511999990000@c.us');
}

var monitorTimer = null;
function startMonitor(seconds) {
  note('startMonitor', arguments);
  stopMonitor();
  monitorTimer = setInterval(function () { window.WAPI.getUnreadMessages(); }, seconds * 1000);
}
function stopMonitor() {
  if (monitorTimer !== null) clearInterval(monitorTimer);
  monitorTimer = null;
}

// Writes a line as this script writes its answers: the tests' way to make the script say anything.
window.FIXTURE.say = function (line) { console.log(line); };
