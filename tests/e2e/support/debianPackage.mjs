// Reading a built Debian package: its control fields, its files unpacked into
// a temporary root, and the desktop entries in there.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';

export const PACKAGE = process.env.HELMARK_PACKAGE;

// The control fields, by name (multi-line values keep their continuation lines).
export function controlFields(deb) {
  const text = execFileSync('dpkg-deb', ['-f', deb], { encoding: 'utf8' });
  const fields = {};
  let last;
  for (const line of text.split('\n')) {
    const field = /^([A-Za-z-]+): ?(.*)$/.exec(line);
    if (field) fields[(last = field[1])] = field[2];
    else if (line.startsWith(' ') && last) fields[last] += `\n${line}`;
  }
  return fields;
}

// The package names in a Depends field, without versions or alternatives' bars.
export function dependedOn(depends) {
  return depends
    .split(/[,|]/)
    .map((item) => item.trim().split(/[\s(]/)[0])
    .filter(Boolean);
}

// The control members (control, md5sums, maintainer scripts, ...).
export function controlMembers(deb) {
  const listing = execFileSync('dpkg-deb', ['--ctrl-tarfile', deb]);
  return execFileSync('tar', ['-t'], { input: listing, encoding: 'utf8' })
    .split('\n')
    .map((name) => name.replace(/^\.\//, ''))
    .filter((name) => name && !name.endsWith('/'));
}

// Unpacks the package's files into a fresh directory; `remove` deletes it.
export function unpack(deb) {
  const root = mkdtempSync(path.join(tmpdir(), 'helmark-unpacked-'));
  execFileSync('dpkg-deb', ['-x', deb, root]);
  return { root, remove: () => rmSync(root, { recursive: true, force: true }) };
}

// The keys of the [Desktop Entry] group of a desktop entry file.
export function readDesktopEntry(file) {
  const entry = {};
  let inMainGroup = false;
  for (const line of readFileSync(file, 'utf8').split('\n')) {
    if (/^\[.*\]$/.test(line)) inMainGroup = line === '[Desktop Entry]';
    const pair = /^([A-Za-z0-9-]+(?:\[[^\]]+\])?)=(.*)$/.exec(line);
    if (inMainGroup && pair) entry[pair[1]] = pair[2];
  }
  return entry;
}

// Width and height of a PNG file, from its header.
export function pngSize(file) {
  const bytes = readFileSync(file);
  if (bytes.toString('latin1', 1, 4) !== 'PNG') throw new Error(`${file} is no PNG image`);
  return { width: bytes.readUInt32BE(16), height: bytes.readUInt32BE(20) };
}
