// The checks of the page as a phone game (web/checks/phone-page.mjs) as entries of the browser
// test: screen shapes, installing and offline, compressed serving, failed downloads, storage,
// two tabs, a finger held through the loading cover, the wake lock. They drive Chromium's own
// browser contexts and tools (installability, service workers, network conditions), so they run
// in Chromium alone.
import { phonePageChecks } from '../checks/phone-page.mjs';

export default phonePageChecks.map((fn) => ({
  name: `the page as a phone game: ${fn.name}`,
  engines: ['chromium'],
  run: ({ browser, base, site, check, report, tmp }) => fn({ browser, base, site, check, report, shots: tmp }),
}));
