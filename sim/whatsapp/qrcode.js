// Draws the login code: a real QR code (Debian's node-qrcode-generator, loaded by the page before
// this file as qrcode-generator.js) holding a text shaped like the real client's login payload,
// derived from the reference so that one reference always gives the same code. The app's mark sits
// in the middle, as on the real code; the error correction carries it.
(function () {
  'use strict';

  const SIZE = 371; // pixels, the capture's size the driver has always had
  const QUIET = 4; // quiet zone, in modules
  const ALPHABET = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';

  // Mulberry32: small, fast and the same in every browser.
  function generator(seed) {
    let state = seed >>> 0;
    return function () {
      state = (state + 0x6d2b79f5) >>> 0;
      let t = state;
      t = Math.imul(t ^ (t >>> 15), t | 1);
      t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
      return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
    };
  }

  function seedOf(text) {
    let hash = 2166136261;
    for (const ch of String(text)) {
      hash ^= ch.codePointAt(0);
      hash = Math.imul(hash, 16777619);
    }
    return hash >>> 0;
  }

  // "2@<ref>,<key>,<key>,<id>": the real payload's shape and length, base64 pieces from the seed.
  function payload(reference) {
    const random = generator(seedOf(reference));
    const piece = (n) => Array.from({ length: n }, () => ALPHABET[Math.floor(random() * 64)]).join('');
    return '2@' + piece(86) + ',' + piece(43) + '=,' + piece(43) + '=,' + piece(23) + '=';
  }

  function library() {
    if (typeof window.qrcode !== 'function') {
      throw new Error('qrcode-generator.js não carregou: instale o pacote Debian node-qrcode-generator');
    }
    return window.qrcode;
  }

  // The module grid for text: true is dark.
  function buildMatrix(text) {
    const code = library()(0, 'Q');
    code.addData(text, 'Byte');
    code.make();
    const n = code.getModuleCount();
    return Array.from({ length: n }, (_, y) => Array.from({ length: n }, (_, x) => code.isDark(y, x)));
  }

  // Paints the code for reference on canvas and returns the text it holds.
  function draw(canvas, reference) {
    const text = payload(reference);
    const matrix = buildMatrix(text);
    const n = matrix.length;
    canvas.width = SIZE;
    canvas.height = SIZE;
    const g = canvas.getContext('2d');
    g.fillStyle = '#ffffff';
    g.fillRect(0, 0, SIZE, SIZE);
    g.fillStyle = '#122e31';
    // Module edges on whole pixels, so the code stays sharp at a size that is no multiple of it.
    const edge = (i) => Math.round(((i + QUIET) * SIZE) / (n + 2 * QUIET));
    for (let y = 0; y < n; y += 1) {
      for (let x = 0; x < n; x += 1) {
        if (matrix[y][x]) g.fillRect(edge(x), edge(y), edge(x + 1) - edge(x), edge(y + 1) - edge(y));
      }
    }
    const centre = SIZE / 2;
    g.fillStyle = '#ffffff';
    g.beginPath();
    g.arc(centre, centre, 24, 0, 2 * Math.PI);
    g.fill();
    g.fillStyle = '#25d366';
    g.beginPath();
    g.arc(centre, centre, 19, 0, 2 * Math.PI);
    g.fill();
    g.strokeStyle = '#ffffff';
    g.lineWidth = 3;
    g.beginPath();
    g.arc(centre, centre, 10, 0.75 * Math.PI, 2.6 * Math.PI);
    g.stroke();
    return text;
  }

  window.SimQrCode = Object.freeze({ draw, buildMatrix, payload, SIZE });
})();
