import { describe, expect, it } from 'vitest';
import { portalLoginUrl } from './portalLogin';

describe('portalLoginUrl', () => {
  it('addresses the portal by its configured origin and encodes the return address as one component', () => {
    const back = 'http://127.0.0.1:17801/gamerun?account_id=Q7K&type=%E5%BE%AE%E7%AB%AF';
    expect(portalLoginUrl(back)).toBe(
      'http://127.0.0.1:17805/lcuser/login.html?redirect_url=' +
        'http%3A%2F%2F127.0.0.1%3A17801%2Fgamerun%3Faccount_id%3DQ7K%26type%3D%25E5%25BE%25AE%25E7%25AB%25AF',
    );
  });
});
