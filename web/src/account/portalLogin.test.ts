import { afterEach, describe, expect, it, vi } from 'vitest';
import { installFakeBridge, uninstallFakeBridge } from '../testing/fakeBridge';
import { openPortalLogin, portalLoginUrl } from './portalLogin';
import { LAUNCHER_LABEL } from '../shell/windowLabels';

const back = 'http://127.0.0.1:17801/gamerun?account_id=Q7K&type=%E5%BE%AE%E7%AB%AF';
const portal =
  'http://127.0.0.1:17805/lcuser/login.html?redirect_url=' +
  'http%3A%2F%2F127.0.0.1%3A17801%2Fgamerun%3Faccount_id%3DQ7K%26type%3D%25E5%25BE%25AE%25E7%25AB%25AF';

describe('portalLoginUrl', () => {
  it('addresses the portal by its configured origin and encodes the return address as one component', () => {
    expect(portalLoginUrl(back)).toBe(portal);
  });
});

describe('openPortalLogin', () => {
  afterEach(uninstallFakeBridge);

  it('asks the shell to take this page to the portal', async () => {
    const fake = installFakeBridge({ windowLabel: LAUNCHER_LABEL });
    openPortalLogin(back);
    await vi.waitFor(() => expect(fake.callsOf('webview.navigate').map((call) => call.args)).toEqual([{ url: portal }]));
  });
});
