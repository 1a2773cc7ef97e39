// The stand-in web client's internal state: the account, contacts, chats with their messages,
// groups, and the server queries. Other parts of the page (the screens, the customer panel, the
// SIM control API) and add-on scripts reach it through the module registry window.__waModules,
// the way an automation script reaches the real client's internal modules.
(function () {
  'use strict';

  // ---------------------------------------------------------------------------------------------
  // Small event emitter shared by the collections and the connection.
  class Emitter {
    constructor() {
      this._handlers = {};
    }
    on(event, handler) {
      (this._handlers[event] = this._handlers[event] || []).push(handler);
      return this;
    }
    off(event, handler) {
      const list = this._handlers[event] || [];
      const at = list.indexOf(handler);
      if (at >= 0) list.splice(at, 1);
      return this;
    }
    emit(event, ...args) {
      for (const handler of (this._handlers[event] || []).slice()) {
        try {
          handler(...args);
        } catch (error) {
          // A faulty listener must not stop the model; the console text is not JSON, so the
          // driver ignores it.
          console.error('model listener failed: ' + (error && error.stack || error));
        }
      }
    }
  }

  // A keyed list of models, in insertion order.
  class Collection extends Emitter {
    constructor(name) {
      super();
      this.name = name;
      this.models = [];
      this._byId = new Map();
    }
    get(id) {
      return this._byId.get(String(id)) || null;
    }
    add(model) {
      const existing = this.get(model.id);
      if (existing) return existing;
      this.models.push(model);
      this._byId.set(model.id, model);
      this.emit('add', model);
      return model;
    }
    remove(id) {
      const model = this.get(id);
      if (!model) return null;
      this.models.splice(this.models.indexOf(model), 1);
      this._byId.delete(model.id);
      this.emit('remove', model);
      return model;
    }
    filter(predicate) {
      return this.models.filter(predicate);
    }
    reset() {
      for (const model of this.models.slice()) this.remove(model.id);
    }
  }

  // ---------------------------------------------------------------------------------------------
  // Identifiers.

  const USER_SUFFIX = '@c.us';
  const GROUP_SUFFIX = '@g.us';
  // A private id: the contact is known by it and its phone number is shown only sometimes.
  const LID_SUFFIX = '@lid';

  function digitsOf(text) {
    return String(text == null ? '' : text).replace(/\D+/g, '');
  }

  // A user id from a number or an id; group ids stay as they are.
  function toChatId(value) {
    const text = String(value == null ? '' : value).trim();
    if (text.endsWith(USER_SUFFIX) || text.endsWith(GROUP_SUFFIX)) return text;
    if (text.includes('@')) return text;
    return digitsOf(text) + USER_SUFFIX;
  }

  function isGroupId(id) {
    return String(id).endsWith(GROUP_SUFFIX);
  }

  function isLidId(id) {
    return String(id).endsWith(LID_SUFFIX);
  }

  // "+55 81 99876-5432" for Brazilian numbers, "+<digits>" otherwise; a private id shows no number.
  function formatNumber(id) {
    if (isLidId(id)) return String(id);
    const digits = digitsOf(String(id).split('@')[0]);
    const br = /^55(\d{2})(\d{4,5})(\d{4})$/.exec(digits);
    if (br) return '+55 ' + br[1] + ' ' + br[2] + '-' + br[3];
    return digits ? '+' + digits : String(id);
  }

  let messageCounter = 0;
  // Message ids look like the client's serialized keys: fromMe_chat_key.
  function newMessageKey() {
    messageCounter += 1;
    const stamp = Date.now().toString(16).toUpperCase();
    return '3EB0' + stamp + ('0000' + messageCounter.toString(16).toUpperCase()).slice(-4);
  }

  // Seconds, as the client stamps messages. Messages created in the same second still get
  // increasing stamps so that each one is told apart by its time.
  let lastStamp = 0;
  function nowSeconds() {
    const now = Math.floor(Date.now() / 1000);
    lastStamp = now > lastStamp ? now : lastStamp + 1;
    return lastStamp;
  }

  // ---------------------------------------------------------------------------------------------
  // The account of the logged-in phone.

  const Conn = new Emitter();
  Object.assign(Conn, {
    me: '5581999990000' + USER_SUFFIX,
    pushname: 'Zelmi',
    status: 'Atendimento automático de entregas',
    battery: 87,
    plugged: false,
    phoneOnline: true,
    loggedIn: false,
    locale: 'pt',
    lc: 'BR',
    lg: 'pt',
    serverToken: '',
    phone: {
      device_manufacturer: 'Pakumo',
      device_model: 'Simulador',
      os_build_number: 'sim-1',
      os_version: '1.0',
      mnc: '05',
      mcc: '724',
      wa_version: '2.21.4.18',
    },
  });

  Conn.setLoggedIn = function (value) {
    const flag = !!value;
    if (flag === Conn.loggedIn) return;
    Conn.loggedIn = flag;
    Conn.serverToken = flag ? 'sim-' + Date.now().toString(36) : '';
    Conn.emit('change:loggedIn', flag);
  };

  Conn.setBattery = function (level, plugged) {
    Conn.battery = Number(level);
    if (plugged !== undefined) Conn.plugged = !!plugged;
    Conn.emit('change:battery', Conn.battery);
  };

  // ---------------------------------------------------------------------------------------------
  // Contacts, chats, messages and groups.

  const Contact = new Collection('Contact');
  const Chat = new Collection('Chat');
  const Msg = new Collection('Msg');
  const GroupMetadata = new Collection('GroupMetadata');

  function makeContact(id, fields) {
    const contact = {
      id: id,
      name: '',
      pushname: '',
      formattedName: formatNumber(id),
      type: 'in',
      verifiedName: '',
      statusMute: false,
      sectionHeader: '',
      labels: [],
      isMe: id === Conn.me,
      isMyContact: false,
      isPSA: false,
      isUser: !isGroupId(id),
      isWAContact: true,
      isBusiness: false,
      isEnterprise: false,
      status: 'Olá! Eu estou usando o WhatsApp.',
      profilePicThumb: {
        eurl: 'avatar:' + id,
        id: id,
        img: 'avatar:' + id,
        imgFull: 'avatar:' + id,
        tag: String(Math.abs(hashOf(id))),
      },
    };
    return Object.assign(contact, fields || {});
  }

  function hashOf(text) {
    let hash = 0;
    for (const ch of String(text)) hash = (hash * 31 + ch.codePointAt(0)) | 0;
    return hash;
  }

  function ensureContact(id, fields) {
    let contact = Contact.get(id);
    if (!contact) {
      contact = Contact.add(makeContact(id, fields));
    } else if (fields) {
      for (const key of Object.keys(fields)) {
        if (fields[key] !== undefined && fields[key] !== '') contact[key] = fields[key];
      }
    }
    return contact;
  }

  function ensureChat(id) {
    let chat = Chat.get(id);
    if (chat) return chat;
    const group = isGroupId(id);
    chat = Chat.add({
      id: id,
      t: nowSeconds(),
      unreadCount: 0,
      archive: false,
      isReadOnly: false,
      modifyTag: 0,
      muteExpiration: 0,
      notSpam: true,
      pin: 0,
      kind: group ? 'group' : 'chat',
      isGroup: group,
      isAnnounceGrpRestrict: false,
      pendingMsgs: false,
      contact: ensureContact(id, group ? { isUser: false } : undefined),
      groupMetadata: group ? GroupMetadata.get(id) : null,
      chatstates: [],
      msgs: [],
    });
    return chat;
  }

  // Adds a message to its chat; incoming messages raise the chat's unread count.
  function addMessage(chat, fields) {
    const fromMe = !!fields.fromMe;
    const key = newMessageKey();
    const t = nowSeconds();
    const author = fields.author || (fromMe ? Conn.me : chat.id);
    const msg = Object.assign({
      id: (fromMe ? 'true_' : 'false_') + chat.id + '_' + key + (chat.isGroup && !fromMe ? '_' + author : ''),
      key: key,
      body: '',
      type: 'chat',
      t: t,
      notifyName: fromMe ? Conn.pushname : (Contact.get(author) || {}).pushname || '',
      from: fromMe ? Conn.me : chat.id,
      to: fromMe ? chat.id : Conn.me,
      self: fromMe ? 'out' : 'in',
      ack: fromMe ? 0 : 1,
      invis: false,
      isNewMsg: !fromMe,
      star: false,
      recvFresh: !fromMe,
      subType: '',
      caption: '',
      mimetype: '',
      filename: '',
      size: 0,
      broadcast: false,
      isForwarded: false,
      labels: [],
      mentionedJidList: [],
      isGroupMsg: chat.isGroup,
      isMedia: false,
      isMMS: false,
      isNotification: false,
      isPSA: false,
      fromMe: fromMe,
      author: author,
      chatId: chat.id,
      read: fromMe,
    }, fields);
    chat.msgs.push(msg);
    chat.t = t;
    if (!fromMe && !msg.isNotification) chat.unreadCount += 1;
    Msg.add(msg);
    if (fromMe) scheduleAcks(msg);
    chat.lastReceivedKey = {
      _serialized: msg.id,
      fromMe: fromMe,
      id: key,
      remote: chat.id,
    };
    return msg;
  }

  // Sent messages go through sent (1), delivered (2) and read (3) like on a real phone line.
  function scheduleAcks(msg) {
    msg.ack = 1;
    setTimeout(() => setAck(msg, 2), 400);
    setTimeout(() => setAck(msg, 3), 1500);
  }

  function setAck(msg, ack) {
    if (msg.ack < ack && Msg.get(msg.id)) {
      msg.ack = ack;
      Msg.emit('change:ack', msg);
    }
  }

  // ---------------------------------------------------------------------------------------------
  // Actions on chats, as the client's send and chat commands offer them.

  const sentLog = [];
  const seenLog = [];
  const deletedLog = [];
  const composingLog = [];

  function requireLoggedIn() {
    if (!Conn.loggedIn) throw new Error('not logged in');
  }

  function recordSent(msg, extra) {
    const entry = Object.assign({
      id: msg.id,
      to: msg.to,
      type: msg.type,
      text: msg.type === 'chat' || msg.type === 'location' ? msg.body : msg.caption,
      t: msg.t,
    }, extra || {});
    sentLog.push(entry);
    Chat.emit('sent', entry, msg);
    return entry;
  }

  const ChatActions = {
    sendText(chatId, text) {
      requireLoggedIn();
      const chat = ensureChat(toChatId(chatId));
      const msg = addMessage(chat, { fromMe: true, body: String(text), type: 'chat' });
      recordSent(msg);
      Chat.emit('change', chat);
      return msg;
    },

    // dataUrl: "data:<mime>;base64,<content>"; images become image messages, anything else a
    // document.
    sendMedia(chatId, dataUrl, filename, caption) {
      requireLoggedIn();
      const match = /^data:([^;,]*)(;base64)?,(.*)$/s.exec(String(dataUrl));
      if (!match) throw new Error('not a data address');
      const mimetype = match[1] || 'application/octet-stream';
      const content = match[3].replace(/\s+/g, '');
      const padding = content.endsWith('==') ? 2 : content.endsWith('=') ? 1 : 0;
      const size = Math.max(0, Math.floor(content.length * 3 / 4) - padding);
      const chat = ensureChat(toChatId(chatId));
      const type = mimetype.startsWith('image/') ? 'image' : 'document';
      const msg = addMessage(chat, {
        fromMe: true,
        type: type,
        body: '',
        caption: String(caption || ''),
        mimetype: mimetype,
        filename: String(filename || ''),
        size: size,
        isMedia: type === 'image',
        isMMS: true,
        dataUrl: 'data:' + mimetype + ';base64,' + content,
      });
      recordSent(msg, {
        fileName: msg.filename,
        caption: msg.caption,
        mimetype: mimetype,
        base64: msg.dataUrl,
        size: size,
      });
      Chat.emit('change', chat);
      return msg;
    },

    sendVCard(chatId, vcard, displayName) {
      requireLoggedIn();
      const chat = ensureChat(toChatId(chatId));
      const msg = addMessage(chat, {
        fromMe: true,
        type: 'vcard',
        body: String(vcard),
        content: String(vcard),
        subType: displayName || '',
      });
      recordSent(msg, { vcard: msg.body, contactName: displayName || '' });
      Chat.emit('change', chat);
      return msg;
    },

    sendLocation(chatId, lat, lng, text) {
      requireLoggedIn();
      const chat = ensureChat(toChatId(chatId));
      const msg = addMessage(chat, {
        fromMe: true,
        type: 'location',
        body: String(text || ''),
        lat: Number(lat),
        lng: Number(lng),
      });
      recordSent(msg, { lat: msg.lat, lng: msg.lng });
      Chat.emit('change', chat);
      return msg;
    },

    sendLink(chatId, link, text, preview) {
      requireLoggedIn();
      const chat = ensureChat(toChatId(chatId));
      const body = text ? String(text) + '\n' + String(link) : String(link);
      const msg = addMessage(chat, {
        fromMe: true,
        type: 'chat',
        subType: 'url',
        body: body,
        content: String(link),
        linkPreview: preview || null,
      });
      recordSent(msg, { link: String(link) });
      Chat.emit('change', chat);
      return msg;
    },

    // Marks every message of the chat as read.
    markSeen(chatId) {
      requireLoggedIn();
      const chat = Chat.get(toChatId(chatId));
      if (!chat) return false;
      for (const msg of chat.msgs) {
        if (!msg.fromMe) {
          msg.read = true;
          msg.isNewMsg = false;
        }
      }
      chat.unreadCount = 0;
      seenLog.push(chat.id);
      Chat.emit('change', chat);
      return true;
    },

    deleteChat(chatId) {
      requireLoggedIn();
      const chat = Chat.remove(toChatId(chatId));
      if (!chat) return false;
      for (const msg of chat.msgs) Msg.remove(msg.id);
      deletedLog.push(chat.id);
      return true;
    },

    clearChat(chatId) {
      requireLoggedIn();
      const chat = Chat.get(toChatId(chatId));
      if (!chat) return false;
      for (const msg of chat.msgs) Msg.remove(msg.id);
      chat.msgs = [];
      chat.unreadCount = 0;
      Chat.emit('change', chat);
      return true;
    },
  };

  // ---------------------------------------------------------------------------------------------
  // Groups.

  let groupCounter = 0;

  function newInviteCode() {
    const letters = 'ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789';
    let code = '';
    let seed = Date.now() + groupCounter * 7919 + Math.floor(Math.random() * 1e6);
    for (let i = 0; i < 22; i += 1) {
      seed = (seed * 1103515245 + 12345) % 2147483648;
      code += letters[seed % letters.length];
    }
    return code;
  }

  function createGroupMetadata(id, subject, ownerId, participantIds) {
    const participants = [{ id: ownerId, isAdmin: true, isSuperAdmin: true }];
    for (const pid of participantIds) {
      if (pid !== ownerId) participants.push({ id: pid, isAdmin: false, isSuperAdmin: false });
    }
    return GroupMetadata.add({
      id: id,
      subject: subject,
      creation: nowSeconds(),
      desc: '',
      descId: '',
      descOwner: '',
      descTime: 0,
      owner: ownerId,
      participants: participants,
      pendingParticipants: [],
      restrict: false,
      announce: false,
      inviteCode: newInviteCode(),
    });
  }

  function addGroup(subject, ownerId, participantIds, id) {
    groupCounter += 1;
    const gid = id || ('120363' + String(Date.now()).slice(-9) + String(groupCounter).padStart(3, '0') + GROUP_SUFFIX);
    const meta = createGroupMetadata(gid, subject, ownerId, participantIds.map(toChatId));
    for (const p of meta.participants) ensureContact(p.id);
    ensureContact(gid, { name: subject, isUser: false, isMyContact: false, formattedName: subject });
    const chat = ensureChat(gid);
    chat.groupMetadata = meta;
    chat.contact.name = subject;
    addMessage(chat, { type: 'gp2', subType: 'create', isNotification: true, author: ownerId, read: true, isNewMsg: false });
    Chat.emit('change', chat);
    return chat;
  }

  function participantOf(meta, id) {
    return meta.participants.find((p) => p.id === id) || null;
  }

  function myParticipant(meta) {
    return participantOf(meta, Conn.me);
  }

  // ---------------------------------------------------------------------------------------------
  // Server queries, answered after a short network-like delay.

  function later(value, ms) {
    return new Promise((resolve) => setTimeout(() => resolve(value), ms == null ? 30 : ms));
  }

  function failLater(reason, ms) {
    return new Promise((resolve, reject) => setTimeout(() => reject(reason), ms == null ? 30 : ms));
  }

  // Numbers that have no WhatsApp account, for trying the number checks.
  const numbersWithoutWhatsApp = new Set();

  const WapQuery = {
    // "typing..." shown to the other side before a message goes.
    sendChatstateComposing(chatId) {
      const id = toChatId(chatId);
      composingLog.push(id);
      const chat = Chat.get(id);
      if (chat) Chat.emit('composing', chat);
      return later({ status: 200 }, 0);
    },

    sendChatstatePaused(chatId) {
      return later({ status: 200, id: toChatId(chatId) }, 0);
    },

    // Whether a number has a WhatsApp account: status 200 with its id, or 404.
    queryExist(value) {
      if (!Conn.loggedIn) return failLater({ status: 401 });
      const id = toChatId(value);
      const digits = digitsOf(id.split('@')[0]);
      const known = !!Contact.get(id) && !Contact.get(id).isMe;
      const plausible = digits.length >= 10 && digits.length <= 15;
      if (known || (plausible && !numbersWithoutWhatsApp.has(id))) {
        return later({ status: 200, jid: id });
      }
      return later({ status: 404, jid: id });
    },

    getStatus(value) {
      const id = toChatId(value);
      const contact = Contact.get(id);
      if (id === Conn.me) return later({ status: Conn.status });
      return later({ status: contact ? contact.status : '' });
    },

    setPushname(name) {
      Conn.pushname = String(name);
      const me = Contact.get(Conn.me);
      if (me) me.pushname = Conn.pushname;
      Conn.emit('change:pushname', Conn.pushname);
      return later({ status: 200 });
    },

    setMyStatus(text) {
      Conn.status = String(text);
      Conn.emit('change:status', Conn.status);
      return later({ status: 200 });
    },

    createGroup(subject, participantIds) {
      requireLoggedIn();
      const chat = addGroup(String(subject), Conn.me, participantIds);
      return later({ status: 200, gid: chat.id, participants: chat.groupMetadata.participants.map((p) => p.id) });
    },

    // action: add, remove, promote or demote.
    groupParticipants(groupId, action, participantIds) {
      requireLoggedIn();
      const meta = GroupMetadata.get(groupId);
      if (!meta) return later({ status: 404 });
      const mine = myParticipant(meta);
      if (!mine || !mine.isAdmin) return later({ status: 403 });
      const chat = Chat.get(groupId);
      for (const raw of participantIds) {
        const id = toChatId(raw);
        const current = participantOf(meta, id);
        if (action === 'add' && !current) {
          ensureContact(id);
          meta.participants.push({ id: id, isAdmin: false, isSuperAdmin: false });
        } else if (action === 'remove' && current && !current.isSuperAdmin) {
          meta.participants.splice(meta.participants.indexOf(current), 1);
        } else if (action === 'promote' && current) {
          current.isAdmin = true;
        } else if (action === 'demote' && current && !current.isSuperAdmin) {
          current.isAdmin = false;
        } else {
          continue;
        }
        if (chat) {
          addMessage(chat, { type: 'gp2', subType: action, isNotification: true, author: Conn.me, recipients: [id], read: true, isNewMsg: false });
        }
      }
      if (chat) Chat.emit('change', chat);
      return later({ status: 200, participants: meta.participants.map((p) => p.id) });
    },

    groupInviteCode(groupId) {
      const meta = GroupMetadata.get(groupId);
      if (!meta || !participantOf(meta, Conn.me)) return later({ status: 404 });
      return later({ status: 200, code: meta.inviteCode });
    },

    revokeGroupInvite(groupId) {
      const meta = GroupMetadata.get(groupId);
      if (!meta) return later({ status: 404 });
      const mine = myParticipant(meta);
      if (!mine || !mine.isAdmin) return later({ status: 403 });
      meta.inviteCode = newInviteCode();
      return later({ status: 200, code: meta.inviteCode });
    },

    acceptGroupInvite(code) {
      requireLoggedIn();
      const meta = GroupMetadata.models.find((m) => m.inviteCode === code);
      if (!meta) return later({ status: 404 });
      if (!participantOf(meta, Conn.me)) {
        meta.participants.push({ id: Conn.me, isAdmin: false, isSuperAdmin: false });
      }
      const chat = ensureChat(meta.id);
      chat.groupMetadata = meta;
      chat.isReadOnly = false;
      addMessage(chat, { type: 'gp2', subType: 'invite', isNotification: true, author: Conn.me, read: true, isNewMsg: false });
      Chat.emit('change', chat);
      return later({ status: 200, gid: meta.id });
    },

    leaveGroup(groupId) {
      requireLoggedIn();
      const meta = GroupMetadata.get(groupId);
      if (!meta) return later({ status: 404 });
      const mine = myParticipant(meta);
      if (mine) meta.participants.splice(meta.participants.indexOf(mine), 1);
      const chat = Chat.get(groupId);
      if (chat) {
        chat.isReadOnly = true;
        addMessage(chat, { type: 'gp2', subType: 'leave', isNotification: true, author: Conn.me, read: true, isNewMsg: false });
        Chat.emit('change', chat);
      }
      return later({ status: 200 });
    },
  };

  // ---------------------------------------------------------------------------------------------
  // Incoming traffic: what the other side of the line sends (the SIM control API and the customer
  // panel use it).

  const Incoming = {
    // fields: from (number or id), pushname, body; optional lat and lng (a location), type,
    // group (a group id the message is written in, from being the member who wrote it), lid (from
    // is the digits of a private id, "<from>@lid") and phone (the digits of the number the client
    // shows beside a private id with this message; without it the message shows none).
    receive(fields) {
      requireLoggedIn();
      const from = fields.lid ? digitsOf(fields.from) + LID_SUFFIX : toChatId(fields.from);
      if (from === LID_SUFFIX) throw new Error('message without sender');
      const phone = isLidId(from) ? digitsOf(fields.phone) : '';
      if (!from || from === USER_SUFFIX) throw new Error('message without sender');
      ensureContact(from, { pushname: fields.pushname || '', name: fields.name || '' });
      const chatId = fields.group ? toChatId(fields.group) : from;
      if (isGroupId(chatId) && !GroupMetadata.get(chatId)) {
        addGroup(fields.groupName || 'Grupo', from, [Conn.me], chatId);
      }
      const chat = ensureChat(chatId);
      chat.archive = false;
      const hasLocation = fields.lat != null && fields.lng != null;
      const msg = addMessage(chat, {
        fromMe: false,
        author: from,
        from: chatId,
        body: String(fields.body == null ? '' : fields.body),
        type: fields.type || (hasLocation ? 'location' : 'chat'),
        lat: hasLocation ? Number(fields.lat) : undefined,
        lng: hasLocation ? Number(fields.lng) : undefined,
        notifyName: fields.pushname || (Contact.get(from) || {}).pushname || '',
        phoneNumber: phone ? phone + USER_SUFFIX : '',
      });
      if (!isGroupId(chatId)) chat.phoneNumber = msg.phoneNumber;
      Chat.emit('change', chat);
      Chat.emit('incoming', msg, chat);
      return msg;
    },
  };

  // ---------------------------------------------------------------------------------------------
  // A person of the company writing in a chat from the phone: an outgoing message the client adds
  // without the send commands, so it is not in the log of what the robot sent.

  const Company = {
    // fields: to (number or id), body.
    write(fields) {
      requireLoggedIn();
      const to = toChatId(fields.to);
      if (!to || to === USER_SUFFIX) throw new Error('message without chat');
      const body = String(fields.body == null ? '' : fields.body);
      if (!body.trim()) throw new Error('empty message');
      const chat = ensureChat(to);
      const msg = addMessage(chat, { fromMe: true, body: body, type: 'chat' });
      Chat.emit('change', chat);
      Chat.emit('company', msg, chat);
      return msg;
    },
  };

  // ---------------------------------------------------------------------------------------------
  // Profile pictures: drawn avatars, handed out as PNG data addresses. The canvas is never put in
  // the document, so the page's first canvas stays the login code.

  const ProfilePic = {
    render(id) {
      const contact = Contact.get(id) || makeContact(id);
      const label = (contact.pushname || contact.name || digitsOf(id).slice(-2) || '?').trim();
      const initials = label.split(/\s+/).slice(0, 2).map((w) => w[0]).join('').toUpperCase();
      const canvas = document.createElement('canvas');
      canvas.width = 96;
      canvas.height = 96;
      const g = canvas.getContext('2d');
      const hue = Math.abs(hashOf(id)) % 360;
      g.fillStyle = 'hsl(' + hue + ', 45%, 55%)';
      g.fillRect(0, 0, 96, 96);
      g.fillStyle = '#ffffff';
      g.font = 'bold 40px sans-serif';
      g.textAlign = 'center';
      g.textBaseline = 'middle';
      g.fillText(initials, 48, 50);
      return canvas.toDataURL('image/png');
    },

    // address: "avatar:<id>" as the contacts carry it, or any image address the page may load.
    fetch(address) {
      const text = String(address || '');
      if (text.startsWith('avatar:')) return later(ProfilePic.render(text.slice(7)), 10);
      if (text.startsWith('data:image/png;base64,')) return later(text, 0);
      return new Promise((resolve, reject) => {
        const img = new Image();
        img.crossOrigin = 'anonymous';
        img.onload = () => {
          try {
            const canvas = document.createElement('canvas');
            canvas.width = img.naturalWidth;
            canvas.height = img.naturalHeight;
            canvas.getContext('2d').drawImage(img, 0, 0);
            resolve(canvas.toDataURL('image/png'));
          } catch (error) {
            reject(error);
          }
        };
        img.onerror = () => reject(new Error('picture not found: ' + text));
        img.src = text;
      });
    },
  };

  // ---------------------------------------------------------------------------------------------
  // Account set-up and tear-down.

  // The phone's address book the demo starts with.
  const addressBook = [
    { id: '5581998765432@c.us', name: 'Maria Souza', pushname: 'Maria' },
    { id: '5581987654321@c.us', name: 'João Lima', pushname: 'João' },
    { id: '5511987654321@c.us', name: 'Ana Costa', pushname: 'Ana' },
  ];

  const Session = {
    // Fills the account's state when the phone logs in.
    start() {
      ensureContact(Conn.me, { pushname: Conn.pushname, name: Conn.pushname, isMe: true, isMyContact: true });
      for (const entry of addressBook) {
        ensureContact(entry.id, { name: entry.name, pushname: entry.pushname, isMyContact: true });
      }
      Conn.setLoggedIn(true);
    },

    // The phone ended the session: the account's state goes with it.
    end() {
      Conn.setLoggedIn(false);
      Chat.reset();
      Msg.reset();
      GroupMetadata.reset();
      Contact.reset();
    },

    addressBook: addressBook,

    setOwnNumber(number) {
      if (Conn.loggedIn) throw new Error('the own number is set before logging in');
      Conn.me = toChatId(number);
    },
  };

  const Log = {
    sent: sentLog,
    seen: seenLog,
    deleted: deletedLog,
    composing: composingLog,
    clear() {
      sentLog.length = 0;
      seenLog.length = 0;
      deletedLog.length = 0;
      composingLog.length = 0;
    },
  };

  const Util = { toChatId, isGroupId, isLidId, formatNumber, digitsOf, USER_SUFFIX, GROUP_SUFFIX, LID_SUFFIX };

  window.__waModules = Object.freeze({
    Conn,
    Contact,
    Chat,
    Msg,
    GroupMetadata,
    ChatActions,
    WapQuery,
    ProfilePic,
    Incoming,
    Company,
    Session,
    Log,
    Util,
    noWhatsApp: numbersWithoutWhatsApp,
  });
})();
