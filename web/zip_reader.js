// The page's zip reader: the central directory read here, each entry inflated by fflate's streaming
// inflater a little at a time, so that a hostile zip can neither fill the tab's memory nor hold the
// page for long. scripts/web bundles this file into vortelle.js between fflate and the player
// element, in one function scope.
//
// What it refuses: entries whose records overlap (a few hundred names pointing at one record are the
// classic way to unpack gigabytes from a small file), an entry that inflates to more than its header
// says, and a zip that unpacks to more than kZipTotalCap in all. What it leaves out, with the caller
// told: an entry larger than kZipEntryCap (a show's pictures hold at most 65,533 bytes; its script
// and fonts are small too).

const kZipEntryCap = 4 * 1024 * 1024;
const kZipTotalCap = 64 * 1024 * 1024;
// Compressed bytes handed to the inflater at a time: deflate expands a byte to at most 1,032, so a
// step never inflates more than about 4 MB past an entry's size before the count stops it.
const kZipInflateStep = 4096;
// The page gets its turn at least this often while a zip is unpacked.
const kZipSliceMs = 15;

const kZipLocalSignature = 0x04034b50;
const kZipCentralSignature = 0x02014b50;
const kZipEndSignature = 0x06054b50;
const kZip64LocatorSignature = 0x07064b50;
const kZip64EndSignature = 0x06064b50;
const kZipUtf8Names = 0x800;
const kZipStored = 0;
const kZipDeflated = 8;

// A zip the reader cannot unpack: its message says why, in a few words.
class ZipError extends Error {}

// A zip's bytes with little-endian reads that are checked against the end.
class ZipBytes {
  constructor(bytes) {
    this.bytes = bytes;
    this.view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  }

  Check(offset, length) {
    if (!(offset >= 0 && offset + length <= this.bytes.length)) throw new ZipError('invalid zip data');
  }

  U16(offset) { this.Check(offset, 2); return this.view.getUint16(offset, true); }
  U32(offset) { this.Check(offset, 4); return this.view.getUint32(offset, true); }
  // Sizes and offsets above 2^53 cannot belong to a zip held in memory.
  U64(offset) {
    this.Check(offset, 8);
    const high = this.view.getUint32(offset + 4, true);
    if (high >= 0x200000) throw new ZipError('invalid zip data');
    return high * 0x100000000 + this.view.getUint32(offset, true);
  }

  Slice(offset, length) { this.Check(offset, length); return this.bytes.subarray(offset, offset + length); }
}

// Where the central directory is and how many entries it holds, from the end record (and its
// zip64 form when there is one). A comment of up to 65,535 bytes may follow the end record.
function ZipDirectory(zip) {
  const length = zip.bytes.length;
  const lowest = Math.max(0, length - 22 - 65535);
  let end = length - 22;
  while (end >= lowest && zip.U32(end) !== kZipEndSignature) --end;
  if (end < lowest) throw new ZipError('invalid zip data');
  let count = zip.U16(end + 10);
  let offset = zip.U32(end + 16);
  if (end >= 20 && zip.U32(end - 20) === kZip64LocatorSignature) {
    const end64 = zip.U64(end - 12);
    if (zip.U32(end64) === kZip64EndSignature) {
      count = zip.U64(end64 + 32);
      offset = zip.U64(end64 + 48);
    }
  }
  return { count, offset };
}

// The sizes and the offset a central record leaves to its zip64 extra field (tag 1), which holds
// only those that are 0xFFFFFFFF in the record, in this order.
function ZipWideFields(zip, extra, extraEnd, entry) {
  const wide = ['size', 'compressedSize', 'localOffset'].filter((field) => entry[field] === 0xFFFFFFFF);
  if (!wide.length) return;
  for (let at = extra; at + 4 <= extraEnd; at += 4 + zip.U16(at + 2)) {
    if (zip.U16(at) !== 1) continue;
    wide.forEach((field, i) => { entry[field] = zip.U64(at + 4 + 8 * i); });
    return;
  }
}

// A name as the zip stores it: UTF-8 where its flag says so, else a byte per character (the
// tools of the show's time wrote code page 437, which no browser decodes).
function ZipName(bytes, flags) {
  if (flags & kZipUtf8Names) return new TextDecoder().decode(bytes);
  return Array.from(bytes, (byte) => String.fromCharCode(byte)).join('');
}

// The entries of the central directory, each with the span its local record and data take.
function ZipEntries(zip) {
  const { count, offset } = ZipDirectory(zip);
  const entries = [];
  let at = offset;
  for (let i = 0; i < count; ++i) {
    if (zip.U32(at) !== kZipCentralSignature) throw new ZipError('invalid zip data');
    const flags = zip.U16(at + 8);
    const nameLength = zip.U16(at + 28);
    const extraLength = zip.U16(at + 30);
    const entry = {
      name: ZipName(zip.Slice(at + 46, nameLength), flags),
      method: zip.U16(at + 10),
      compressedSize: zip.U32(at + 20),
      size: zip.U32(at + 24),
      localOffset: zip.U32(at + 42),
    };
    ZipWideFields(zip, at + 46 + nameLength, at + 46 + nameLength + extraLength, entry);
    const local = entry.localOffset;
    if (zip.U32(local) !== kZipLocalSignature) throw new ZipError(`${entry.name}: invalid zip data`);
    entry.dataStart = local + 30 + zip.U16(local + 26) + zip.U16(local + 28);
    entry.dataEnd = entry.dataStart + entry.compressedSize;
    zip.Check(entry.dataStart, entry.compressedSize);
    entries.push(entry);
    at += 46 + nameLength + extraLength + zip.U16(at + 32);
  }
  return entries;
}

// Each record of a well-made zip has bytes of its own.
function ZipCheckNoOverlap(entries) {
  const byOffset = [...entries].sort((a, b) => a.localOffset - b.localOffset);
  for (let i = 1; i < byOffset.length; ++i) {
    if (byOffset[i].localOffset < byOffset[i - 1].dataEnd) {
      throw new ZipError(`entries ${byOffset[i - 1].name} and ${byOffset[i].name} overlap`);
    }
  }
}

// Gives the page its turn when the current slice of work has run long enough.
async function ZipYield(clock) {
  if (performance.now() - clock.since < kZipSliceMs) return;
  await new Promise((resolve) => setTimeout(resolve, 0));
  clock.since = performance.now();
}

// An entry's bytes, never more than its header says.
async function ZipInflate(zip, entry, clock) {
  const data = zip.bytes.subarray(entry.dataStart, entry.dataEnd);
  if (entry.method === kZipStored) return data.slice();
  if (entry.method !== kZipDeflated) throw new ZipError(`unknown compression type ${entry.method}`);
  const out = new Uint8Array(entry.size);
  let length = 0;
  const inflater = new fflate.Inflate((chunk) => {
    if (length + chunk.length > out.length) {
      throw new ZipError(`${entry.name} unpacks to more than the ${entry.size} bytes its header says`);
    }
    out.set(chunk, length);
    length += chunk.length;
  });
  for (let at = 0; at < data.length; at += kZipInflateStep) {
    inflater.push(data.subarray(at, at + kZipInflateStep), at + kZipInflateStep >= data.length);
    await ZipYield(clock);
  }
  return length === out.length ? out : out.slice(0, length);
}

// Unpacks a zip: resolves to { files: Map of entry name to bytes (folders left out), tooLarge:
// names of the entries left out for their size }, or rejects with a ZipError. `stillWanted` is
// asked between entries, and the unpacking stops (resolving to null) once it says no.
async function ReadZip(bytes, stillWanted) {
  const zip = new ZipBytes(bytes);
  const entries = ZipEntries(zip);
  ZipCheckNoOverlap(entries);
  const files = new Map();
  const tooLarge = [];
  const clock = { since: performance.now() };
  let total = 0;
  for (const entry of entries) {
    // A folder's own entry; its files have theirs.
    if (/[/\\]$/.test(entry.name)) continue;
    const size = entry.method === kZipStored ? entry.compressedSize : entry.size;
    if (size > kZipEntryCap) {
      tooLarge.push(entry.name);
      continue;
    }
    total += size;
    if (total > kZipTotalCap) {
      throw new ZipError(`it unpacks to more than ${kZipTotalCap / (1024 * 1024)} MB`);
    }
    files.set(entry.name, await ZipInflate(zip, entry, clock));
    await ZipYield(clock);
    if (!stillWanted()) return null;
  }
  return { files, tooLarge };
}
