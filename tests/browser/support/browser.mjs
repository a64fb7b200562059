// Debian's Chromium through playwright-core, with the test host names mapped
// onto the local HTTPS back office.
import { chromium } from 'playwright-core';
import { TEST_HOSTS } from './backOffice.mjs';

export async function launchChromium(backOfficePort) {
  const rules = TEST_HOSTS.map((host) => `MAP ${host} 127.0.0.1:${backOfficePort}`).join(',');
  return chromium.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: [
      '--no-sandbox',
      '--disable-gpu',
      '--disable-quic',
      '--no-first-run',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      '--ignore-certificate-errors',
      `--host-resolver-rules=${rules}`,
    ],
  });
}
