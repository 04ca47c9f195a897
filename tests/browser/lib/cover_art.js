'use strict';
// Cover art for the browser tests' songs: a picture made with ImageMagick
// and embedded in a FLAC file as its front cover (a PICTURE metadata block,
// as a tagger writes it), so the player finds it in the file itself.
const childProcess = require('child_process');
const fs = require('fs');

const kConvertTimeoutMs = 20000;
const kPictureBlock = 6;
const kFrontCover = 3;

// A size x size JPEG: a radial gradient from inner (in the middle) to
// outer (at the corners), both '#rrggbb'.
function makeCover(size, inner, outer) {
  const result = childProcess.spawnSync('convert', [
    '-size', `${size}x${size}`, `radial-gradient:${inner}-${outer}`, '-quality', '90', 'jpeg:-',
  ], { timeout: kConvertTimeoutMs, maxBuffer: 1 << 24 });
  if (result.error || result.status !== 0) {
    throw new Error(`convert could not make a cover: ${result.error || result.stderr}`);
  }
  return result.stdout;
}

function u32(value) {
  const bytes = Buffer.alloc(4);
  bytes.writeUInt32BE(value);
  return bytes;
}

// Puts picture (JPEG bytes, size x size) into the FLAC file at path as its
// front cover, right after the stream information; the other metadata
// blocks stay, and the last one keeps the flag that says so.
function embedCover(path, picture, size) {
  const file = fs.readFileSync(path);
  if (file.toString('latin1', 0, 4) !== 'fLaC') throw new Error(`${path} is no FLAC file`);
  const blocks = [];
  let at = 4;
  for (;;) {
    const header = file[at];
    const length = file.readUIntBE(at + 1, 3);
    blocks.push({ type: header & 0x7f, body: file.subarray(at + 4, at + 4 + length) });
    at += 4 + length;
    if (header & 0x80) break;
  }
  const mime = Buffer.from('image/jpeg');
  const body = Buffer.concat([u32(kFrontCover), u32(mime.length), mime, u32(0),
                              u32(size), u32(size), u32(24), u32(0), u32(picture.length), picture]);
  blocks.splice(1, 0, { type: kPictureBlock, body });
  const parts = [file.subarray(0, 4)];
  blocks.forEach((block, k) => {
    const header = Buffer.alloc(4);
    header[0] = block.type | (k === blocks.length - 1 ? 0x80 : 0);
    header.writeUIntBE(block.body.length, 1, 3);
    parts.push(header, block.body);
  });
  parts.push(file.subarray(at));
  fs.writeFileSync(path, Buffer.concat(parts));
}

module.exports = { makeCover, embedCover };
