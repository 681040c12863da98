// A small W3C WebDriver client over fetch: just the commands the journeys use.
// Endpoints and the element key are those of https://www.w3.org/TR/webdriver2/.

const ELEMENT_KEY = 'element-6066-11e4-a52e-4f735466cecf';

export class WebDriverError extends Error {
  constructor(
    readonly command: string,
    readonly error: string,
    message: string,
  ) {
    super(`${command}: ${error}: ${message}`);
  }
}

export interface Capabilities {
  alwaysMatch?: Record<string, unknown>;
  firstMatch?: Record<string, unknown>[];
}

export interface Rect {
  x: number;
  y: number;
  width: number;
  height: number;
}

export type Locator = { css: string } | { xpath: string };

function strategy(locator: Locator): { using: string; value: string } {
  return 'css' in locator ? { using: 'css selector', value: locator.css } : { using: 'xpath', value: locator.xpath };
}

function describe(locator: Locator): string {
  return 'css' in locator ? locator.css : locator.xpath;
}

/** No command of the journeys takes this long; a driver that has not answered by then is stuck. */
const COMMAND_TIMEOUT_MS = 20_000;

async function send(url: string, method: string, body?: unknown): Promise<unknown> {
  let response: Response;
  try {
    response = await fetch(url, {
      method,
      headers: body === undefined ? {} : { 'content-type': 'application/json; charset=utf-8' },
      body: body === undefined ? undefined : JSON.stringify(body),
      signal: AbortSignal.timeout(COMMAND_TIMEOUT_MS),
    });
  } catch (error) {
    throw new WebDriverError(`${method} ${new URL(url).pathname}`, 'no reply', (error as Error).message);
  }
  const text = await response.text();
  let parsed: { value?: unknown };
  try {
    parsed = text ? (JSON.parse(text) as { value?: unknown }) : {};
  } catch {
    throw new WebDriverError(`${method} ${url}`, 'invalid reply', `${response.status} ${text.slice(0, 300)}`);
  }
  const value = parsed.value as { error?: string; message?: string } | undefined;
  if (!response.ok || (value && typeof value === 'object' && typeof value.error === 'string')) {
    throw new WebDriverError(`${method} ${new URL(url).pathname}`, value?.error ?? String(response.status), value?.message ?? text.slice(0, 300));
  }
  return parsed.value;
}

/** One element of the current browsing context. */
export class Element {
  constructor(
    private readonly session: Session,
    readonly id: string,
    readonly description: string,
  ) {}

  private path(suffix = ''): string {
    return `/element/${this.id}${suffix}`;
  }

  click(): Promise<void> {
    return this.session.command('POST', this.path('/click'), {}).then(() => undefined);
  }

  clear(): Promise<void> {
    return this.session.command('POST', this.path('/clear'), {}).then(() => undefined);
  }

  /** Types into the element as key presses. */
  type(text: string): Promise<void> {
    return this.session.command('POST', this.path('/value'), { text }).then(() => undefined);
  }

  text(): Promise<string> {
    return this.session.command('GET', this.path('/text')) as Promise<string>;
  }

  property<T = unknown>(name: string): Promise<T> {
    return this.session.command('GET', this.path(`/property/${encodeURIComponent(name)}`)) as Promise<T>;
  }

  attribute(name: string): Promise<string | null> {
    return this.session.command('GET', this.path(`/attribute/${encodeURIComponent(name)}`)) as Promise<string | null>;
  }

  displayed(): Promise<boolean> {
    return this.session.command('GET', this.path('/displayed')) as Promise<boolean>;
  }

  rect(): Promise<Rect> {
    return this.session.command('GET', this.path('/rect')) as Promise<Rect>;
  }

  /** The reference a script receives as an argument. */
  toJSON(): Record<string, string> {
    return { [ELEMENT_KEY]: this.id };
  }
}

/** A WebDriver session: commands go to the current browsing context (window handle). */
export class Session {
  constructor(
    readonly driverUrl: string,
    readonly id: string,
    readonly capabilities: Record<string, unknown>,
  ) {}

  static async create(driverUrl: string, capabilities: Capabilities): Promise<Session> {
    const value = (await send(`${driverUrl}/session`, 'POST', { capabilities })) as {
      sessionId: string;
      capabilities: Record<string, unknown>;
    };
    return new Session(driverUrl, value.sessionId, value.capabilities);
  }

  command(method: string, path: string, body?: unknown): Promise<unknown> {
    return send(`${this.driverUrl}/session/${this.id}${path}`, method, body);
  }

  async delete(): Promise<void> {
    await send(`${this.driverUrl}/session/${this.id}`, 'DELETE');
  }

  url(): Promise<string> {
    return this.command('GET', '/url') as Promise<string>;
  }

  navigate(url: string): Promise<void> {
    return this.command('POST', '/url', { url }).then(() => undefined);
  }

  title(): Promise<string> {
    return this.command('GET', '/title') as Promise<string>;
  }

  windowHandle(): Promise<string> {
    return this.command('GET', '/window') as Promise<string>;
  }

  windowHandles(): Promise<string[]> {
    return this.command('GET', '/window/handles') as Promise<string[]>;
  }

  switchToWindow(handle: string): Promise<void> {
    return this.command('POST', '/window', { handle }).then(() => undefined);
  }

  windowRect(): Promise<Rect> {
    return this.command('GET', '/window/rect') as Promise<Rect>;
  }

  async find(locator: Locator): Promise<Element> {
    const value = (await this.command('POST', '/element', strategy(locator))) as Record<string, string>;
    return new Element(this, value[ELEMENT_KEY], describe(locator));
  }

  async findAll(locator: Locator): Promise<Element[]> {
    const values = (await this.command('POST', '/elements', strategy(locator))) as Record<string, string>[];
    return values.map((value) => new Element(this, value[ELEMENT_KEY], describe(locator)));
  }

  /** Runs a function body in the page; `arguments` holds `args` (elements become DOM nodes). */
  execute<T = unknown>(script: string, ...args: unknown[]): Promise<T> {
    return this.command('POST', '/execute/sync', { script, args }) as Promise<T>;
  }

  /** Like execute, but the script calls `arguments[arguments.length - 1]` with its result. */
  executeAsync<T = unknown>(script: string, ...args: unknown[]): Promise<T> {
    return this.command('POST', '/execute/async', { script, args }) as Promise<T>;
  }

  /** PNG of the current browsing context's viewport. */
  async screenshot(): Promise<Buffer> {
    return Buffer.from((await this.command('GET', '/screenshot')) as string, 'base64');
  }

  setTimeouts(timeouts: { script?: number; pageLoad?: number; implicit?: number }): Promise<void> {
    return this.command('POST', '/timeouts', timeouts).then(() => undefined);
  }
}
