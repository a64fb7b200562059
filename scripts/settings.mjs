// The build-time settings shared by the host and the shell: one JSON file,
// checked here before either build uses it. Run directly, it prints the checked
// settings as JSON (the host build reads that) or exits 1 with the reasons.
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';
import path from 'node:path';

const repoRoot = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
export const DEFAULT_SETTINGS_FILE = path.join(repoRoot, 'settings', 'release.json');

// In the order of the host's BuildSettings fields: the host build names each
// field after its key (COMPANY_DOMAIN fills companyDomain) in the order of the
// checked settings printed below, so a field out of this order fails to compile.
const KEYS = [
  'COMPANY_DOMAIN',
  'DEFAULT_BACK_OFFICE_URL',
  'COMPANY_SITE_URL',
  'BACK_OFFICE_HOST',
  'API_HOST',
  'REALTIME_HOST',
];

// Optional: the one port of every company https and wss address, for a back
// office that cannot listen on 443 (the bundled demo). Absent means 443.
const PORT_KEY = 'SERVICE_PORT';

function isSubdomainOf(host, domain) {
  return host.length > domain.length + 1 && host.endsWith('.' + domain);
}

// Returns the list of broken constraints; empty when the settings are usable.
export function checkSettings(settings) {
  const problems = [];
  for (const key of KEYS) {
    if (typeof settings[key] !== 'string' || settings[key] === '') problems.push(`${key} must be a non-empty text`);
  }
  const port = settings[PORT_KEY];
  if (port !== undefined && !(Number.isInteger(port) && port >= 1 && port <= 65535 && port !== 443)) {
    problems.push(`${PORT_KEY} must be an integer port from 1 to 65535 other than 443, or absent`);
  }
  if (problems.length) return problems;
  const expectedPort = port === undefined ? '' : String(port);
  const domain = settings.COMPANY_DOMAIN;
  if (
    domain !== domain.toLowerCase() ||
    domain.startsWith('.') ||
    domain.endsWith('.') ||
    /[^a-z0-9.-]/.test(domain) ||
    !domain.includes('.')
  ) {
    problems.push(`COMPANY_DOMAIN "${domain}" must be a lower-case registrable domain without leading or trailing dot`);
  }
  for (const key of ['DEFAULT_BACK_OFFICE_URL', 'COMPANY_SITE_URL']) {
    const text = settings[key];
    let url;
    try {
      url = new URL(text);
    } catch {
      problems.push(`${key} "${text}" is not an absolute URL`);
      continue;
    }
    if (url.protocol !== 'https:') problems.push(`${key} "${text}" must use https`);
    if (url.port !== expectedPort) {
      problems.push(
        expectedPort
          ? `${key} "${text}" must carry the port ${expectedPort}`
          : `${key} "${text}" must not carry a port`,
      );
    }
    if (url.pathname !== '/' || url.search !== '' || url.hash !== '' || url.username !== '' || url.password !== '') {
      problems.push(`${key} "${text}" must have the path "/" and no query, fragment or credentials`);
    }
    if (url.href !== text) problems.push(`${key} "${text}" must be written in serialized form ("${url.href}")`);
    if (!isSubdomainOf(url.hostname, domain)) problems.push(`${key} "${text}" must be on a subdomain of ${domain}`);
  }
  for (const key of ['BACK_OFFICE_HOST', 'API_HOST', 'REALTIME_HOST']) {
    const host = settings[key];
    let parsed = '';
    try {
      parsed = new URL(`https://${host}/`).hostname;
    } catch {
      /* reported below */
    }
    if (parsed !== host) problems.push(`${key} "${host}" must be a plain lower-case host name without port`);
    else if (!isSubdomainOf(host, domain)) problems.push(`${key} "${host}" must be a subdomain of ${domain}`);
  }
  try {
    if (new URL(settings.DEFAULT_BACK_OFFICE_URL).hostname !== settings.BACK_OFFICE_HOST) {
      problems.push(`BACK_OFFICE_HOST "${settings.BACK_OFFICE_HOST}" must be the host of DEFAULT_BACK_OFFICE_URL`);
    }
  } catch {
    /* already reported */
  }
  const extra = Object.keys(settings).filter((key) => !KEYS.includes(key) && key !== PORT_KEY);
  if (extra.length) problems.push(`unknown settings: ${extra.join(', ')}`);
  return problems;
}

export function loadSettings(file = process.env.HELMARK_SETTINGS || DEFAULT_SETTINGS_FILE) {
  let settings;
  try {
    settings = JSON.parse(readFileSync(file, 'utf8'));
  } catch (error) {
    throw new Error(`cannot read settings file ${file}: ${error.message}`, { cause: error });
  }
  const problems = checkSettings(settings);
  if (problems.length) {
    throw new Error(`invalid settings in ${file}:\n  - ${problems.join('\n  - ')}`);
  }
  return settings;
}

// The settings with their keys in the order above, the port last when given.
export function orderedSettings(settings) {
  const keys = [...KEYS, ...(PORT_KEY in settings ? [PORT_KEY] : [])];
  return Object.fromEntries(keys.map((key) => [key, settings[key]]));
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  try {
    process.stdout.write(JSON.stringify(orderedSettings(loadSettings(process.argv[2]))) + '\n');
  } catch (error) {
    process.stderr.write(error.message + '\n');
    process.exit(1);
  }
}
