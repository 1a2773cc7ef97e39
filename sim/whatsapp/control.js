// The control channel of the scenario runner and the benches: with ?control=<address>, the page
// long-polls <address>control/actions for what the other end of the line does (customers writing,
// a person of the company writing, console lines, breaking the page) and posts to
// <address>control/events everything the runner needs to know: the page is up, the robot's monitor
// runs, each customer message taken, reported to the robot and answered, with the page's own clock.
// Without the parameter this file does nothing.
//
// The page must come from the same origin as <address> (the runner serves it), since a page opened
// from a file may not reach loopback addresses.
(function () {
  'use strict';

  const params = new URLSearchParams(location.search);
  const base = params.get('control');
  if (!base) return;

  const M = window.__waModules;
  const plainLog = console.log.bind(console);
  const UNREAD_PREFIX = '{"name":"getUnreadMessages"';
  const RETRY_MS = 300;

  const now = () => performance.timeOrigin + performance.now();
  const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  const address = (path) => new URL(path, base).toString();

  // Events go out in order, in batches, one request at a time.
  const pending = [];
  let posting = false;

  function emit(event) {
    pending.push(event);
    if (!posting) post();
  }

  async function post() {
    posting = true;
    while (pending.length > 0) {
      const batch = pending.splice(0, pending.length);
      try {
        const reply = await fetch(address('control/events'), {
          method: 'POST',
          headers: { 'Content-Type': 'application/json' },
          body: JSON.stringify(batch),
        });
        if (!reply.ok) throw new Error('status ' + reply.status);
      } catch (error) {
        pending.unshift(...batch);
        await sleep(RETRY_MS);
      }
    }
    posting = false;
  }

  // Which messages each monitor line (or getUnreadMessages answer) reported to the robot; the
  // first report of a message is the one that delivered it.
  const reported = new Set();
  let monitorSeen = false;

  function noteConsoleLine(line) {
    let chats;
    try {
      chats = JSON.parse(JSON.parse(line).result).result;
    } catch (error) {
      return;
    }
    const at = now();
    if (!monitorSeen) {
      monitorSeen = true;
      emit({ ev: 'monitor', at: at });
    }
    const ids = [];
    for (const chat of Array.isArray(chats) ? chats : []) {
      for (const msg of chat.messages || []) {
        if (msg && typeof msg.id === 'string' && !msg.fromMe && !reported.has(msg.id)) {
          reported.add(msg.id);
          ids.push(msg.id);
        }
      }
    }
    if (ids.length > 0) emit({ ev: 'delivered', at: at, ids: ids });
  }

  // The script's lines reach the console through a writer of its own, not through this page's
  // console.log (which the page could read them from): the page sees the answer it makes instead,
  // when the script turns it into text.
  const plainStringify = JSON.stringify;
  JSON.stringify = function (value, ...rest) {
    const text = plainStringify.call(JSON, value, ...rest);
    if (value && typeof value === 'object' && value.name === 'getUnreadMessages' &&
        typeof value.result === 'string' && typeof text === 'string' && text.startsWith(UNREAD_PREFIX)) {
      noteConsoleLine(text);
    }
    return text;
  };

  M.Chat.on('sent', (entry) => {
    emit({
      ev: 'sent',
      at: now(),
      to: entry.to,
      type: entry.type,
      text: entry.text == null ? '' : String(entry.text),
      fileName: entry.fileName || '',
    });
  });

  M.Conn.on('change:loggedIn', (flag) => emit({ ev: 'login', at: now(), loggedIn: !!flag }));

  function run(action) {
    const at = now();
    try {
      if (action.do === 'receive') {
        const id = window.SIM.receive({
          from: action.from, pushname: action.pushname || '', body: action.body, lid: !!action.lid, phone: action.phone || '',
        });
        const chat = action.lid ? M.Util.digitsOf(action.from) + M.Util.LID_SUFFIX : M.Util.toChatId(action.from);
        emit({ ev: 'received', seq: action.seq, at: at, id: id, chat: chat });
      } else if (action.do === 'company') {
        const id = window.SIM.companyWrites({ to: action.to, body: action.body });
        emit({ ev: 'company', seq: action.seq, at: at, id: id, chat: M.Util.toChatId(action.to), text: String(action.body) });
      } else if (action.do === 'console') {
        plainLog(String(action.text));
        emit({ ev: 'console', seq: action.seq, at: at });
      } else if (action.do === 'break') {
        // Two ways a page stops serving the robot without a word: the monitor falls silent, or the
        // automation script's functions are gone.
        if (action.what === 'monitor') window.stopMonitor();
        else if (action.what === 'wapi') delete window.WAPI;
        else throw new Error('unknown break ' + action.what);
        emit({ ev: 'break', seq: action.seq, at: at });
      } else {
        throw new Error('unknown action ' + action.do);
      }
    } catch (error) {
      emit({ ev: 'error', seq: action.seq, at: at, message: String(error && error.message || error) });
    }
  }

  async function poll() {
    let after = 0;
    for (;;) {
      try {
        const reply = await fetch(address('control/actions?after=' + after), { cache: 'no-store' });
        if (!reply.ok) throw new Error('status ' + reply.status);
        for (const action of await reply.json()) {
          if (action.seq <= after) continue;
          after = action.seq;
          run(action);
        }
      } catch (error) {
        await sleep(RETRY_MS);
      }
    }
  }

  emit({ ev: 'hello', at: now(), loggedIn: M.Conn.loggedIn });
  poll();
})();
