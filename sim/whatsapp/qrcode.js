// Draws the login code: a QR-shaped symbol (finder, timing and alignment patterns around data
// modules) whose data modules come from a seeded generator, so one reference always gives the same
// picture. It is not decodable; the driver only captures and shows it.
(function () {
  'use strict';

  const MODULES = 45; // a version 7 symbol
  const QUIET = 4; // quiet zone, in modules
  const SCALE = 7; // pixels per module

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

  // The module grid: true is dark. Fixed patterns first, data in the remaining cells.
  function buildMatrix(reference) {
    const n = MODULES;
    const dark = Array.from({ length: n }, () => new Array(n).fill(false));
    const fixed = Array.from({ length: n }, () => new Array(n).fill(false));

    function finder(row, col) {
      for (let r = -1; r <= 7; r += 1) {
        for (let c = -1; c <= 7; c += 1) {
          const y = row + r;
          const x = col + c;
          if (y < 0 || x < 0 || y >= n || x >= n) continue;
          const ring = Math.max(Math.abs(r - 3), Math.abs(c - 3));
          dark[y][x] = ring !== 2 && ring !== 4;
          fixed[y][x] = true;
        }
      }
    }

    function alignment(row, col) {
      for (let r = -2; r <= 2; r += 1) {
        for (let c = -2; c <= 2; c += 1) {
          const ring = Math.max(Math.abs(r), Math.abs(c));
          dark[row + r][col + c] = ring !== 1;
          fixed[row + r][col + c] = true;
        }
      }
    }

    finder(0, 0);
    finder(0, n - 7);
    finder(n - 7, 0);
    for (let i = 8; i < n - 8; i += 1) {
      dark[6][i] = dark[i][6] = i % 2 === 0;
      fixed[6][i] = fixed[i][6] = true;
    }
    for (const row of [6, 22, 38]) {
      for (const col of [6, 22, 38]) {
        if (!fixed[row][col]) alignment(row, col);
      }
    }

    const random = generator(seedOf(reference));
    for (let y = 0; y < n; y += 1) {
      for (let x = 0; x < n; x += 1) {
        if (!fixed[y][x]) dark[y][x] = random() < 0.5;
      }
    }
    return dark;
  }

  // Paints the code for reference on canvas and returns the canvas.
  function draw(canvas, reference) {
    const matrix = buildMatrix(reference);
    const size = (MODULES + 2 * QUIET) * SCALE;
    canvas.width = size;
    canvas.height = size;
    const g = canvas.getContext('2d');
    g.fillStyle = '#ffffff';
    g.fillRect(0, 0, size, size);
    g.fillStyle = '#122e31';
    for (let y = 0; y < MODULES; y += 1) {
      for (let x = 0; x < MODULES; x += 1) {
        if (matrix[y][x]) g.fillRect((x + QUIET) * SCALE, (y + QUIET) * SCALE, SCALE, SCALE);
      }
    }
    // The app's mark in the middle, as the real login code carries it.
    const centre = size / 2;
    g.fillStyle = '#ffffff';
    g.beginPath();
    g.arc(centre, centre, 30, 0, 2 * Math.PI);
    g.fill();
    g.fillStyle = '#25d366';
    g.beginPath();
    g.arc(centre, centre, 24, 0, 2 * Math.PI);
    g.fill();
    g.strokeStyle = '#ffffff';
    g.lineWidth = 4;
    g.beginPath();
    g.arc(centre, centre, 13, 0.75 * Math.PI, 2.6 * Math.PI);
    g.stroke();
    return canvas;
  }

  window.SimQrCode = Object.freeze({ draw, buildMatrix, MODULES });
})();
