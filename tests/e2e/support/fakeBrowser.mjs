// A fake default browser (and mail and telephone handler) registered through
// XDG desktop files in a profile's data and config directories; every address
// it is started with is appended to a log.
import { mkdirSync, writeFileSync, readFileSync, existsSync, chmodSync } from 'node:fs';
import path from 'node:path';

export function installFakeBrowser(profile) {
  const applications = path.join(profile, 'applications');
  const config = path.join(profile, 'config');
  mkdirSync(applications, { recursive: true });
  mkdirSync(config, { recursive: true });
  const log = path.join(profile, 'opened.log');
  const program = path.join(profile, 'fake-browser.sh');
  writeFileSync(program, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${log}'\n`);
  chmodSync(program, 0o755);
  const schemes = ['http', 'https', 'mailto', 'tel'];
  writeFileSync(
    path.join(applications, 'fake-browser.desktop'),
    [
      '[Desktop Entry]',
      'Type=Application',
      'Name=Fake Browser',
      `Exec=${program} %u`,
      'NoDisplay=true',
      `MimeType=${schemes.map((s) => `x-scheme-handler/${s}`).join(';')};`,
      '',
    ].join('\n'),
  );
  writeFileSync(
    path.join(config, 'mimeapps.list'),
    ['[Default Applications]', ...schemes.map((s) => `x-scheme-handler/${s}=fake-browser.desktop`), ''].join('\n'),
  );
  return {
    env: { XDG_CONFIG_HOME: config, XDG_DATA_DIRS: `${profile}:/usr/share` },
    opened: () => (existsSync(log) ? readFileSync(log, 'utf8').split('\n').filter(Boolean) : []),
  };
}
