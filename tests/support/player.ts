// The running program as a player meets it: its pages (WebDriver browsing contexts, found by the
// webview label the shell gives each front-end page, or by address for platform pages) and its
// windows on the X desktop (found by process id, told apart by title and size).
import type { ProgramRun } from './program.ts';
import type { Element, Locator, Session } from './webdriver.ts';
import { waitFor, type WaitOptions } from './wait.ts';
import * as x from './x11.ts';

export interface PageInfo {
  handle: string;
  url: string;
  /** The webview label on front-end pages; null on platform pages (no bridge there). */
  label: string | null;
  text: string;
}

export interface DesktopWindow {
  id: x.WindowId;
  title: string;
  client: x.Geometry;
}

export class Player {
  readonly session: Session;

  constructor(readonly run: ProgramRun) {
    this.session = run.session;
  }

  get pid(): number {
    return this.run.pid;
  }

  /** Every page of the program with its address, label and visible text. */
  async pages(): Promise<PageInfo[]> {
    const current = await this.session.windowHandle().catch(() => undefined);
    const pages: PageInfo[] = [];
    for (const handle of await this.session.windowHandles()) {
      try {
        await this.session.switchToWindow(handle);
        const [url, label, text] = await this.session.execute<[string, string | null, string]>(
          'return [location.href, (window.__HXQD__ && window.__HXQD__.webviewLabel) || null, document.body ? document.body.innerText : ""]',
        );
        pages.push({ handle, url, label, text });
      } catch {
        // closed while we looked
      }
    }
    if (current) await this.session.switchToWindow(current).catch(() => {});
    return pages;
  }

  /** Makes the front-end page with this webview label the target of page commands. */
  async usePage(label: string, options?: WaitOptions): Promise<void> {
    await waitFor(
      `the page labelled "${label}"`,
      async () => {
        const handles = await this.session.windowHandles();
        for (const handle of handles) {
          if ((await this.labelOf(handle)) !== label) continue;
          await this.session.switchToWindow(handle);
          return true;
        }
        return false;
      },
      options,
    );
  }

  /** Makes the first page matching `test` the target of page commands. */
  async usePageWhere(what: string, test: (page: PageInfo) => boolean, options?: WaitOptions): Promise<PageInfo> {
    const page = await waitFor(what, async () => (await this.pages()).find(test), options);
    await this.session.switchToWindow(page.handle);
    return page;
  }

  // A page keeps its webview label for its whole life: look each one up once.
  private readonly labels = new Map<string, string>();

  private async labelOf(handle: string): Promise<string | null> {
    if (!this.labels.has(handle)) {
      await this.session.switchToWindow(handle);
      const label = await this.session.execute<string | null>('return (window.__HXQD__ && window.__HXQD__.webviewLabel) || null');
      // Platform pages may still be on their way to a front-end address: only remember labels.
      if (label === null) return null;
      this.labels.set(handle, label);
    }
    return this.labels.get(handle)!;
  }

  async find(locator: Locator, options?: WaitOptions): Promise<Element> {
    return waitFor(`element ${'css' in locator ? locator.css : locator.xpath}`, () => this.session.find(locator), options);
  }

  /** Waits for an element whose visible text is exactly `text` (within `scope`, a CSS selector). */
  async findText(text: string, scope = '*', options?: WaitOptions): Promise<Element> {
    const literal = text.includes('"') ? `'${text}'` : `"${text}"`;
    const scopeXpath = scope === '*' ? '//*' : `//*[contains(concat(" ", normalize-space(@class), " "), " ${scope} ")]//*`;
    return this.find({ xpath: `${scopeXpath}[normalize-space(.)=${literal}]` }, options);
  }

  /** Waits until the element shows some text (it may still be fading in) and returns it, trimmed. */
  async textOf(locator: Locator, options?: WaitOptions): Promise<string> {
    return waitFor(
      `text in ${'css' in locator ? locator.css : locator.xpath}`,
      async () => (await (await this.session.find(locator)).text()).trim() || undefined,
      options,
    );
  }

  /**
   * The error toast's text while one is shown. Read from the document: WebDriver's rendered-text
   * rules report the toast layer (outside the page root, above everything) as empty.
   */
  async toastText(options?: WaitOptions): Promise<string> {
    return waitFor(
      'an error toast',
      () =>
        this.session.execute<string | null>(
          'var t = document.querySelector(".toast-message:not(.toast-leaving) .toast-text"); return t ? t.textContent : null',
        ).then((text) => text ?? undefined),
      options,
    );
  }

  async click(locator: Locator, options?: WaitOptions): Promise<void> {
    await (await this.find(locator, options)).click();
  }

  /**
   * Clicks an element whose click closes its own page (a window's close or cancel control). The
   * driver may answer only after the page is gone, and then with an error; the caller checks what
   * the click was for (the window gone, the program's exit status).
   */
  async clickClosing(element: Element | Locator, options?: WaitOptions): Promise<void> {
    const target = 'click' in element ? element : await this.find(element, options);
    await target.click().catch(() => {});
  }

  /** Visible text of the current page. */
  async pageText(): Promise<string> {
    return this.session.execute<string>('return document.body ? document.body.innerText : ""');
  }

  /** Every local-storage record of the current page's origin, as stored (text values). */
  async localStorage(): Promise<Record<string, string>> {
    return this.session.execute<Record<string, string>>(
      'var out = {}; for (var i = 0; i < localStorage.length; i++) { var k = localStorage.key(i); out[k] = localStorage.getItem(k); } return out;',
    );
  }

  /** The program's visible top-level windows on the desktop. */
  async windows(): Promise<DesktopWindow[]> {
    const found: DesktopWindow[] = [];
    for (const id of await x.windowsOfProcess(this.pid)) {
      try {
        found.push({ id, title: await x.windowTitle(id), client: await x.clientGeometry(id) });
      } catch {
        // unmapped or destroyed meanwhile
      }
    }
    return found;
  }

  /** Waits until the program shows exactly windows of these client sizes (in any order). */
  async waitForWindowSizes(sizes: readonly (readonly [number, number])[], options?: WaitOptions): Promise<DesktopWindow[]> {
    const wanted = sizes.map(([w, h]) => `${w}x${h}`).sort();
    let last: string[] = [];
    return waitFor(
      `windows sized ${wanted.join(', ')}`,
      async () => {
        const windows = await this.windows();
        last = windows.map((w) => `${w.client.width}x${w.client.height}`).sort();
        return JSON.stringify(last) === JSON.stringify(wanted) ? windows : undefined;
      },
      options,
    ).catch((error: Error) => {
      throw new Error(`${error.message}; shown: ${last.join(', ') || 'none'}`);
    });
  }

  async windowSized(width: number, height: number, options?: WaitOptions): Promise<DesktopWindow> {
    return waitFor(
      `a ${width}x${height} window`,
      async () => (await this.windows()).find((w) => w.client.width === width && w.client.height === height),
      options,
    );
  }
}
