import { settings } from '../../config/settings';
import { writeQuery } from '../../platform/queryString';

/** Platform pages the launcher opens in the system browser. */
export const GAME_HOME_URL = `${settings.hosts.web}/gamehome`;
export const GAME_VIP_URL = `${settings.hosts.web}/gamevip`;
export const GAME_GIFT_URL = `${settings.hosts.web}/gamegift`;
export const SERVICE_CHAT_URL = settings.serviceChatUrl;

/** The game's news page; every news entry and "更多" lead to it. */
export function gameDetailUrl(gameid: string): string {
  const query = writeQuery({ gameid });
  return `${settings.hosts.web}/gamedetail${query ? `?${query}` : ''}`;
}
