// Compares two 8-bit RGB or RGBA PNGs (the game's screenshots) pixel by
// pixel: node png_compare.cjs A.png B.png. Exits 0 when they are the same
// size and no channel of any pixel differs by more than 1, with at most one
// pixel in a thousand differing at all; prints what it found either way.
// (The browser build's maths library is not glibc: a sine may differ in its
// last bit, which can move a blended edge by one level of 255.)
"use strict";
const fs = require("fs");
const zlib = require("zlib");

function decode(file) {
  const b = fs.readFileSync(file);
  let p = 8, width = 0, height = 0, channels = 0;
  const idat = [];
  while (p < b.length) {
    const length = b.readUInt32BE(p), type = b.toString("ascii", p + 4, p + 8);
    if (type === "IHDR") {
      width = b.readUInt32BE(p + 8);
      height = b.readUInt32BE(p + 12);
      const depth = b[p + 16], colour = b[p + 17], interlace = b[p + 20];
      if (depth !== 8 || (colour !== 2 && colour !== 6) || interlace !== 0)
        throw new Error(`${file}: only 8-bit RGB or RGBA, not interlaced`);
      channels = colour === 2 ? 3 : 4;
    }
    if (type === "IDAT") idat.push(b.subarray(p + 8, p + 8 + length));
    p += 12 + length;
  }
  const packed = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const out = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = packed[y * (stride + 1)];
    const row = packed.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? out[y * stride + x - channels] : 0;
      const up = y > 0 ? out[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? out[(y - 1) * stride + x - channels] : 0;
      let v = row[x];
      if (filter === 1) v += a;
      else if (filter === 2) v += up;
      else if (filter === 3) v += (a + up) >> 1;
      else if (filter === 4) {
        const q = a + up - c, pa = Math.abs(q - a), pb = Math.abs(q - up), pc = Math.abs(q - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? up : c;
      }
      out[y * stride + x] = v & 255;
    }
  }
  return { width, height, channels, pixels: out };
}

const [fileA, fileB] = process.argv.slice(2);
const a = decode(fileA), b = decode(fileB);
if (a.width !== b.width || a.height !== b.height || a.channels !== b.channels) {
  console.log(`different sizes: ${a.width} x ${a.height} and ${b.width} x ${b.height}`);
  process.exit(1);
}
let differing = 0, worst = 0;
for (let i = 0; i < a.pixels.length; i += a.channels) {
  let d = 0;
  for (let c = 0; c < a.channels; ++c) d = Math.max(d, Math.abs(a.pixels[i + c] - b.pixels[i + c]));
  if (d > 0) ++differing;
  worst = Math.max(worst, d);
}
const total = a.width * a.height;
console.log(`${differing} of ${total} pixels differ, by at most ${worst}`);
process.exit(worst <= 1 && differing * 1000 <= total ? 0 : 1);
