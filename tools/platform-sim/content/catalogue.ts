// The one game the simulated platform publishes, with its banners and news.

/** The game id of the program's launch query. */
export const GAME_ID = 'r58kqa2nvw3pe0zt9h00';
export const GAME_NAME = '砾川传说';

export interface BannerEntry {
  id: number;
  /** Path of the picture on the picture host. */
  path: string;
}

export const BANNERS: readonly BannerEntry[] = [
  { id: 3101, path: '/uploads/banners/banner-dawn-citadel.png' },
  { id: 3102, path: '/uploads/banners/banner-jade-river.png' },
  { id: 3103, path: '/uploads/banners/banner-ember-festival.png' },
];

export interface NewsEntry {
  id: number;
  title: string;
  top: boolean;
  /** Either "YYYY-MM-DD[ HH:mm[:ss]]" (local time) or milliseconds since 1970 — the platform sends both. */
  onlineTime: string | number;
}

const ms = (iso: string): number => new Date(iso).getTime();

export const NEWS: readonly NewsEntry[] = [
  { id: 9012, title: '【公告】12月16日凌晨维护更新说明', top: true, onlineTime: '2026-12-15 18:00:00' },
  { id: 9011, title: '【活动】冬至团圆季，登录即领限定时装', top: true, onlineTime: ms('2026-12-14T10:00:00+08:00') },
  { id: 9010, title: '新服「砾川·雪原」12月18日火爆开启', top: false, onlineTime: '2026-12-13 10:00' },
  { id: 9009, title: '【攻略】新手七日成长路线全解析', top: false, onlineTime: ms('2026-12-11T09:30:00+08:00') },
  { id: 9008, title: '跨服竞技场第三赛季奖励调整公告', top: false, onlineTime: '2026-12-09' },
  { id: 9007, title: '【活动】充值返利周：累计充值领坐骑「踏雪」', top: false, onlineTime: '2026-12-06 12:00:00' },
  { id: 9006, title: '关于部分玩家登录异常的补偿说明', top: false, onlineTime: ms('2026-12-03T16:00:00+08:00') },
  { id: 9005, title: '帮派联赛报名通道正式开启', top: false, onlineTime: '2026-11-28 10:00:00' },
  { id: 9004, title: '【版本】「烽火砾川」资料片更新内容一览', top: false, onlineTime: '2026-11-20 09:00:00' },
  { id: 9003, title: '防沉迷系统升级及实名认证相关说明', top: false, onlineTime: ms('2026-11-15T11:00:00+08:00') },
  { id: 9002, title: '【福利】关注官方公众号领取新手礼包', top: false, onlineTime: '2026-11-08' },
  { id: 9001, title: '《砾川传说》微端上线，畅玩更流畅', top: false, onlineTime: '2026-11-01 08:00:00' },
];
