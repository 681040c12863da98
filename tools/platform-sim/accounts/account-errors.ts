// The account service's refusals: a status outside 2xx and {error_code, details:[{message}]}.
import { sendJson, type SimContext } from '../http/context';

export interface AccountErrorKind {
  status: number;
  code: number;
  message: string;
}

export const AccountErrors = {
  accountExists: { status: 400, code: 6, message: '账号已存在' },
  badRequest: { status: 400, code: 4000, message: '请求参数错误' },
  badClient: { status: 400, code: 4001, message: '无效的 client_id' },
  risky: { status: 403, code: 4002, message: '账号存在风险，需要验证身份' },
  badAppId: { status: 400, code: 4003, message: '无效的 appid' },
  badAccessToken: { status: 401, code: 4004, message: 'access_token 无效或已过期' },
  unknownProvider: { status: 400, code: 4005, message: '不支持的登录方式' },
  badRedirect: { status: 400, code: 4006, message: '回调地址未登记' },
  weakPassword: { status: 400, code: 4010, message: '密码须为6-20位，且同时包含字母和数字' },
  badUsername: { status: 400, code: 4011, message: '账号须为6-20位字母或数字' },
  noSuchAccount: { status: 400, code: 4021, message: '账号不存在' },
  wrongPassword: { status: 400, code: 4022, message: '密码错误' },
  captchaMissing: { status: 401, code: 4030, message: '缺少验证令牌' },
  captchaInvalid: { status: 401, code: 4030, message: '验证令牌无效或已使用' },
  captchaWrongAction: { status: 401, code: 4031, message: '验证令牌与请求不符' },
} as const satisfies Record<string, AccountErrorKind>;

export function sendAccountError(ctx: SimContext, kind: AccountErrorKind, message = kind.message): void {
  sendJson(ctx, kind.status, { error_code: kind.code, details: [{ message }] });
}
