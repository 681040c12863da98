import { act, cleanup, fireEvent, render } from '@testing-library/preact';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { AUTOPLAY_DELAY_MS, BannerCarousel, SLIDE_MS } from './BannerCarousel';

const BANNERS = [
  { id: 1, url: 'a.png' },
  { id: 2, url: 'b.png' },
  { id: 3, url: 'c.png' },
];

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

async function advance(ms: number) {
  await act(async () => {
    vi.advanceTimersByTime(ms);
  });
}

/**
 * Where each slide stands (its offset in % of the viewport, "*" when it moves there with the
 * sliding transition) and which dot is lit.
 */
function state(container: Element) {
  const slides = [...container.querySelectorAll<HTMLElement>('.banner_slide')];
  const dots = [...container.querySelectorAll('.banner_dot')];
  return {
    slides: slides.map((slide) => {
      const offset = /translateX\((-?\d+)%\)/.exec(slide.style.transform)![1];
      return slide.style.transition === 'none' ? offset : `${offset}*`;
    }),
    active: dots.findIndex((dot) => dot.classList.contains('banner_dot_active')),
  };
}

describe('BannerCarousel', () => {
  it('moves every 3000 ms, the wrap from the last banner to the first included, each in from the right', async () => {
    const { container } = render(<BannerCarousel banners={BANNERS} />);
    await advance(0);
    // At rest the banner on show is at 0 and the others wait off the right edge.
    expect(state(container)).toEqual({ slides: ['0*', '100', '100'], active: 0 });
    await advance(AUTOPLAY_DELAY_MS);
    expect(state(container)).toEqual({ slides: ['-100*', '0*', '100'], active: 1 });
    // Once the slide has played, the banner that left goes back to the right without motion.
    await advance(SLIDE_MS);
    expect(state(container)).toEqual({ slides: ['100', '0*', '100'], active: 1 });
    await advance(AUTOPLAY_DELAY_MS - SLIDE_MS);
    expect(state(container)).toEqual({ slides: ['100', '-100*', '0*'], active: 2 });
    // The wrap: the first banner slides in from the right like any other.
    await advance(AUTOPLAY_DELAY_MS);
    expect(state(container)).toEqual({ slides: ['0*', '100', '-100*'], active: 0 });
    await advance(SLIDE_MS);
    expect(state(container)).toEqual({ slides: ['0*', '100', '100'], active: 0 });
    // The move after the wrap comes 3000 ms after the wrap too.
    await advance(AUTOPLAY_DELAY_MS - SLIDE_MS - 1);
    expect(state(container).active).toBe(0);
    await advance(1);
    expect(state(container)).toEqual({ slides: ['-100*', '0*', '100'], active: 1 });
  });

  it('holds one picture per banner, in list order', async () => {
    const { container } = render(<BannerCarousel banners={BANNERS} />);
    for (let move = 0; move < 4; move += 1) {
      await advance(AUTOPLAY_DELAY_MS);
      expect([...container.querySelectorAll('img')].map((image) => image.getAttribute('src'))).toEqual(['a.png', 'b.png', 'c.png']);
    }
  });

  it('with two banners slides each in from the right every time', async () => {
    const { container } = render(<BannerCarousel banners={BANNERS.slice(0, 2)} />);
    await advance(0);
    const seen = [];
    for (let move = 0; move < 3; move += 1) {
      await advance(AUTOPLAY_DELAY_MS);
      seen.push(state(container));
    }
    expect(seen).toEqual([
      { slides: ['-100*', '0*'], active: 1 },
      { slides: ['0*', '-100*'], active: 0 },
      { slides: ['-100*', '0*'], active: 1 },
    ]);
  });

  it('moves to a dot\'s banner on a click, and on from there 3000 ms later', async () => {
    const { container } = render(<BannerCarousel banners={BANNERS} />);
    await advance(1000);
    fireEvent.click(container.querySelectorAll('.banner_dot')[2]);
    await advance(0);
    expect(state(container)).toEqual({ slides: ['-100*', '100', '0*'], active: 2 });
    await advance(AUTOPLAY_DELAY_MS - 1);
    expect(state(container).active).toBe(2);
    await advance(1);
    expect(state(container)).toEqual({ slides: ['0*', '100', '-100*'], active: 0 });
  });

  it('pauses while the pointer is over it', async () => {
    const { container } = render(<BannerCarousel banners={BANNERS} />);
    await advance(0);
    fireEvent.mouseEnter(container.querySelector('.banner')!);
    await advance(AUTOPLAY_DELAY_MS * 3);
    expect(state(container).active).toBe(0);
    fireEvent.mouseLeave(container.querySelector('.banner')!);
    await advance(AUTOPLAY_DELAY_MS);
    expect(state(container).active).toBe(1);
  });

  it('stands still with one banner and still shows its dot; with none it is an empty band', async () => {
    const one = render(<BannerCarousel banners={BANNERS.slice(0, 1)} />);
    await advance(AUTOPLAY_DELAY_MS * 2);
    expect(state(one.container)).toEqual({ slides: ['0*'], active: 0 });
    expect(one.container.querySelectorAll('.banner_dots .banner_dot')).toHaveLength(1);
    expect(one.container.querySelectorAll('img')).toHaveLength(1);
    const none = render(<BannerCarousel banners={[]} />);
    expect(none.container.querySelectorAll('.banner_slide')).toHaveLength(0);
    expect(none.container.querySelector('.banner')).not.toBeNull();
  });

  describe('on a page nobody sees', () => {
    let visibility: DocumentVisibilityState = 'visible';
    beforeEach(() => {
      visibility = 'visible';
      vi.spyOn(document, 'visibilityState', 'get').mockImplementation(() => visibility);
    });
    afterEach(() => {
      vi.restoreAllMocks();
    });

    async function setVisibility(next: DocumentVisibilityState) {
      visibility = next;
      await act(async () => {
        document.dispatchEvent(new Event('visibilitychange'));
      });
    }

    it('runs no timer while hidden, then moves 3000 ms after it is seen again, once', async () => {
      const { container } = render(<BannerCarousel banners={BANNERS} />);
      await advance(AUTOPLAY_DELAY_MS); // one move under way
      await advance(SLIDE_MS);
      await advance(AUTOPLAY_DELAY_MS - SLIDE_MS - 100); // 100 ms before the next move
      await setVisibility('hidden');
      expect(vi.getTimerCount()).toBe(0);
      // Hours later, nothing has moved, and no move is owed.
      await advance(AUTOPLAY_DELAY_MS * 1000);
      expect(state(container)).toEqual({ slides: ['100', '0', '100'], active: 1 });
      await setVisibility('visible');
      expect(state(container)).toEqual({ slides: ['100', '0*', '100'], active: 1 });
      await advance(AUTOPLAY_DELAY_MS - 1);
      expect(state(container).active).toBe(1);
      await advance(1);
      expect(state(container)).toEqual({ slides: ['100', '-100*', '0*'], active: 2 });
      // And on with the same rhythm.
      await advance(SLIDE_MS);
      await advance(AUTOPLAY_DELAY_MS - SLIDE_MS - 1);
      expect(state(container).active).toBe(2);
      await advance(1);
      expect(state(container).active).toBe(0);
    });

    it('ends a move under way at once when hidden, with the new banner on show', async () => {
      const { container } = render(<BannerCarousel banners={BANNERS} />);
      await advance(AUTOPLAY_DELAY_MS + SLIDE_MS / 2);
      expect(state(container)).toEqual({ slides: ['-100*', '0*', '100'], active: 1 });
      await setVisibility('hidden');
      expect(state(container)).toEqual({ slides: ['100', '0', '100'], active: 1 });
      expect(vi.getTimerCount()).toBe(0);
      await setVisibility('visible');
      await advance(AUTOPLAY_DELAY_MS - 1);
      expect(state(container)).toEqual({ slides: ['100', '0*', '100'], active: 1 });
      await advance(1);
      expect(state(container).active).toBe(2);
    });

    it('does not start playing on a page that opens hidden until it is seen', async () => {
      visibility = 'hidden';
      const { container } = render(<BannerCarousel banners={BANNERS} />);
      await advance(AUTOPLAY_DELAY_MS * 5);
      expect(state(container)).toEqual({ slides: ['0', '100', '100'], active: 0 });
      await setVisibility('visible');
      await advance(AUTOPLAY_DELAY_MS);
      expect(state(container).active).toBe(1);
    });

    it('stays paused when seen again with the pointer still over it', async () => {
      const { container } = render(<BannerCarousel banners={BANNERS} />);
      await advance(0);
      fireEvent.mouseEnter(container.querySelector('.banner')!);
      await setVisibility('hidden');
      await setVisibility('visible');
      await advance(AUTOPLAY_DELAY_MS * 3);
      expect(state(container).active).toBe(0);
      fireEvent.mouseLeave(container.querySelector('.banner')!);
      await advance(AUTOPLAY_DELAY_MS);
      expect(state(container).active).toBe(1);
    });

    it('stops listening for the page\'s visibility when it goes', async () => {
      const removed = vi.spyOn(document, 'removeEventListener');
      render(<BannerCarousel banners={BANNERS} />).unmount();
      expect(removed).toHaveBeenCalledWith('visibilitychange', expect.any(Function));
    });
  });
});
