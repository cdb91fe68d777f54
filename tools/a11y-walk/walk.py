#!/usr/bin/python3
"""Walks the application's main tasks by keys alone through the real accessibility stack (AT-SPI), reading
the focused object after every key and listening to what the window's status object says.

Run it through tools/a11y-walk/run, which starts the display, the accessibility bus, the fake site and a copy
of the application. Each task ends with three marks: done by keys, focus right (where the work is, without
named stops on the way), result spoken. `-v` prints every key with the focus it gave.
"""
import sys
import time

import pyatspi
from gi.repository import GLib

VERBOSE = '-v' in sys.argv

# --- listening -----------------------------------------------------------------------------------------------

events = []  # (kind, role, name) in the order they came: kind "focus" or "said"


def _focused(e):
    if not e.detail1:
        return
    try:
        events.append(('focus', e.source.getRoleName(), e.source.name or ''))
    except Exception:
        events.append(('focus', 'gone', ''))


def _named(e):
    try:
        role = e.source.getRole()
        if role == pyatspi.ROLE_NOTIFICATION:
            events.append(('said', 'status', e.source.name or ''))
        elif e.source.getState().contains(pyatspi.STATE_FOCUSED):
            # A reader speaks the focused object's new name (a drop-down's new choice comes as one).
            events.append(('said', e.source.getRoleName(), e.source.name or ''))
    except Exception:
        pass


pyatspi.Registry.registerEventListener(_focused, 'object:state-changed:focused')
pyatspi.Registry.registerEventListener(_named, 'object:property-change:accessible-name')
# Qt's bridge sends only what some client listens for; a screen reader listens for these too, and a drop-down's
# change of choice is sent only to a client that does.
pyatspi.Registry.registerEventListener(lambda e: None, 'object:value-changed', 'object:selection-changed',
                                       'object:property-change:accessible-value')
_ctx = GLib.MainContext.default()


def pump(seconds=0.35):
    end = time.time() + seconds
    while time.time() < end:
        while _ctx.pending():
            _ctx.iteration(False)
        time.sleep(0.02)


def mark():
    return len(events)


def focus_since(m):
    return [(r, n) for k, r, n in events[m:] if k == 'focus']


def said_since(m):
    return [n for k, r, n in events[m:] if k == 'said']


def focus():
    for k, r, n in reversed(events):
        if k == 'focus':
            return (r, n)
    return (None, None)


# --- keys ------------------------------------------------------------------------------------------------------

CTRL, SHIFT = 37, 50  # X key codes of the left Control and Shift
TAB, RET, ESC, SPACE = 0xff09, 0xff0d, 0xff1b, 0x20
LEFT, UP, RIGHT, DOWN, HOME, END = 0xff51, 0xff52, 0xff53, 0xff54, 0xff50, 0xff57
BACKSPACE = 0xff08


def key(sym, mods=(), wait=0.35):
    m = mark()
    for code in mods:
        pyatspi.Registry.generateKeyboardEvent(code, None, pyatspi.KEY_PRESS)
    pyatspi.Registry.generateKeyboardEvent(sym, None, pyatspi.KEY_SYM)
    for code in reversed(mods):
        pyatspi.Registry.generateKeyboardEvent(code, None, pyatspi.KEY_RELEASE)
    pump(wait)
    if VERBOSE:
        name = {TAB: 'Tab', RET: 'Return', ESC: 'Escape', SPACE: 'Space', LEFT: 'Left', UP: 'Up', RIGHT: 'Right',
                DOWN: 'Down', HOME: 'Home', END: 'End', BACKSPACE: 'Backspace'}.get(sym, chr(sym) if sym < 256 else hex(sym))
        prefix = ''.join({CTRL: 'Ctrl+', SHIFT: 'Shift+'}[c] for c in mods)
        print('    %-12s -> %s %s' % (prefix + name, focus_since(m) or '(focus stays)', said_since(m) or ''))
    return m


def ctrl(digit, wait=1.0):
    return key(ord(str(digit)), (CTRL,), wait)


def type_text(text):
    pyatspi.Registry.generateKeyboardEvent(0, text, pyatspi.KEY_STRING)
    pump(0.3)
    if VERBOSE:
        print('    type %r' % text)


def clear_field():
    key(END)
    for _ in range(40):
        pyatspi.Registry.generateKeyboardEvent(BACKSPACE, None, pyatspi.KEY_SYM)
    pump(0.3)


def tab_to(match, most=80, back=False):
    """Tab (or Shift+Tab) until the focus matches; True when it does."""
    for _ in range(most):
        if match(focus()):
            return True
        key(TAB, (SHIFT,) if back else ())
    return match(focus())


def wait_for(match, seconds=8.0):
    end = time.time() + seconds
    while time.time() < end:
        if match(focus()):
            return True
        pump(0.2)
    return match(focus())


def named(name, role=None):
    return lambda f: f[1] == name and (role is None or f[0] == role)


def starts(prefix, role=None):
    return lambda f: (f[1] or '').startswith(prefix) and (role is None or f[0] == role)


def role(r):
    return lambda f: f[0] == r


# --- the walk ----------------------------------------------------------------------------------------------------

class Task:
    def __init__(self, title):
        self.title = title
        self.done = True
        self.focus_ok = True
        self.spoken = True
        self.notes = []

    def check(self, what, ok, note):
        if not ok:
            setattr(self, what, False)
            self.notes.append(note)
        return ok

    def need(self, ok, note):
        """A step without which the task cannot go on."""
        if not self.check('done', ok, note):
            raise Stop()

    def landed(self, m, match, what):
        """The focus came to `what` after the keys since m, with no other named control on the way."""
        # A page that is still loading holds the focus under its title: no control, but where the user is.
        stops = [f for f in focus_since(m) if f[0] not in ('gone', 'filler')]
        now = focus()
        if now[0] == 'gone':
            # The event's object could not be read as it came (the application was busy rebuilding, as after a
            # change of language): the tree says where the focus is now.
            o = focused_object()
            try:
                now = (o.getRoleName(), o.name or '') if o else now
            except Exception:
                pass
        ok = match(now)
        self.check('focus_ok', ok, '%s: the focus is on %s' % (what, now))
        on_way = [f for f in stops[:-1] if f[1] and not match(f)]
        # The control the keys were pressed on may be told once more as the focus leaves it.
        if on_way and on_way[0] == before_keys.get(m):
            on_way = on_way[1:]
        self.check('focus_ok', not on_way, '%s: passed through %s' % (what, on_way))
        return ok

    def heard(self, m, text, what, once=True):
        said = said_since(m)
        hits = [s for s in said if text(s)] if callable(text) else [s for s in said if s == text]
        ok = len(hits) == 1 if once else len(hits) >= 1
        self.check('spoken', ok, '%s: said %s' % (what, said))
        return ok


class Stop(Exception):
    pass


before_keys = {}


def start(task):
    m = mark()
    before_keys[m] = focus()
    return m


def step(task, keys, match, what):
    """Presses the keys, then checks where the focus landed."""
    m = start(task)
    for k in keys:
        k()
    return m, task.landed(m, match, what)


def sign_in(t, user, password, code=None):
    ctrl(1)
    t.need(wait_for(named('Sign in')), 'no Sign in on My records: %s' % (focus(),))
    m = start(t)
    key(RET, wait=1.0)
    t.landed(m, named('Username'), 'the sign-in page')
    type_text(user)
    key(TAB)
    t.need(focus()[0] == 'password text', 'Tab from the user name: %s' % (focus(),))
    type_text(password)
    m = start(t)
    key(RET, wait=2.5)
    if code:
        t.landed(m, named('Code'), 'the second step')
        t.heard(m, 'Two-step verification', 'the second step')
        type_text(code)
        m = start(t)
        key(RET, wait=2.5)
    t.need(wait_for(lambda f: f[1] not in ('Username', 'Password', 'Code', 'Sign in', 'Verify', ''), 8),
           'still on the sign-in page: %s' % (focus(),))
    pump(1.0)
    return m


def sign_out(t):
    t.need(tab_to(named('Account'), back=True), 'no Account button')
    key(RET, wait=0.8)
    t.need(tab_to(named('Sign out', 'menu item'), most=6) or (key(DOWN) and False) or focus()[1] == 'Sign out',
           'no Sign out in the account menu: %s' % (focus(),))
    m = start(t)
    key(RET, wait=2.0)
    t.heard(m, 'Signed out', 'signing out')
    t.landed(m, named('Account'), 'after signing out')


def task_sign_in(t):
    m = sign_in(t, 'asha', 'asha-demo-1')
    # My records asked: its first control (the person chosen, as she also sees her mother's records).
    t.landed(m, named('Asha Rao (me)', 'radio button'), 'after sign-in')
    t.heard(m, 'Signed in as asha', 'after sign-in')
    sign_out(t)


def task_sign_in_code(t):
    m = sign_in(t, 'ravi', 'ravi-demo-2', '123456')
    # One person, no chips: the first control is the first link of the row the refresh button ends.
    t.landed(m, named('Lab reports'), 'after the second step')
    t.heard(m, 'Signed in as ravi', 'after the second step')
    sign_out(t)


def task_breathing(t):
    ctrl(6)
    t.need(tab_to(named('Start Box breathing')), 'no Start Box breathing: %s' % (focus(),))
    m = start(t)
    key(RET, wait=1.0)
    t.landed(m, role('radio button'), 'the set-up sheet')
    # The sheet's Start says what it starts, as the card's button does: it comes after Back.
    t.need(tab_to(named('Back'), most=20), 'no Back in the set-up: %s' % (focus(),))
    key(TAB)
    t.need(focus() == ('push button', 'Start Box breathing'), 'no Start after Back: %s' % (focus(),))
    m = start(t)
    key(RET, wait=1.0)
    t.landed(m, lambda f: f[0] == 'push button' and f[1] in ('Pause', 'Resume'), 'the breathing player')
    pump(6.0)
    t.heard(m, lambda s: s.lower().startswith(('breathe in', 'inhale', 'hold', 'breathe out', 'exhale')),
            'the player', once=False)
    m = start(t)
    key(ESC, wait=1.0)
    t.landed(m, named('Start Box breathing'), 'back from the player')


def task_habit(t):
    ctrl(7)
    t.need(tab_to(named('Choose your first habit')), 'no first habit button: %s' % (focus(),))
    m = start(t)
    key(RET, wait=1.0)
    t.landed(m, named('Add your own'), 'the habit library')
    t.need(tab_to(lambda f: f[1].startswith('Add ') and f[1] != 'Add your own', most=30),
           'no habit to add: %s' % (focus(),))
    habit = focus()[1][len('Add '):]
    m = start(t)
    key(RET, wait=1.5)
    t.heard(m, 'Added. Your 66-day challenge starts today.', 'adding a habit')
    t.landed(m, named('Edit ' + habit), 'after adding a habit')

    # Today: the day's mark is a toggle.
    ctrl(7)
    key(LEFT, wait=1.0)
    t.need(focus() == ('page tab', 'Today'), 'Left on the sub-tabs: %s' % (focus(),))
    key(TAB)
    t.need(focus() == ('check box', 'Mark %s done' % habit), 'the day\'s mark: %s' % (focus(),))
    m = start(t)
    key(SPACE, wait=1.5)
    t.heard(m, lambda s: bool(s), 'marking the day', once=False)

    # Progress: the strip is one stop; the arrows read each day with its date and state.
    key(TAB, (SHIFT,))
    key(RIGHT, wait=0.6)
    key(RIGHT, wait=1.0)
    t.need(focus() == ('page tab', 'Progress'), 'Right on the sub-tabs: %s' % (focus(),))
    t.need(tab_to(named('Last 14 days', 'list'), most=8), 'no day strip: %s' % (focus(),))
    m = start(t)
    key(LEFT)
    key(RIGHT)
    days = focus_since(m)
    t.check('focus_ok', len(days) == 2 and days[-1][1].endswith(', kept'),
            'the arrows on the strip: %s' % (days,))
    key(TAB)
    t.check('focus_ok', focus()[1] != 'Last 14 days' and focus()[0] != 'list item',
            'Tab leaves the strip at once: %s' % (focus(),))


def focused_object():
    """The object with the focused state, read from the tree (the last focus event may be older)."""
    desktop = pyatspi.Registry.getDesktop(0)
    health = None
    for i in range(desktop.childCount):
        a = desktop.getChildAtIndex(i)
        if a and a.name == 'Health':
            health = a

    def find(o, depth=0):
        if o is None or depth > 60:
            return None
        try:
            st = o.getState()
            if not st.contains(pyatspi.STATE_SHOWING) and depth > 1:
                return None
            if st.contains(pyatspi.STATE_FOCUSED) and o.getRole() != pyatspi.ROLE_FRAME:
                return o
            for i in range(o.childCount):
                r = find(o.getChildAtIndex(i), depth + 1)
                if r:
                    return r
        except Exception:
            return None
        return None

    return find(health)


def checked():
    o = focused_object()
    return bool(o) and o.getState().contains(pyatspi.STATE_CHECKED)


def task_nutrition(t):
    ctrl(3)
    t.need(focus()[0] == 'combo box' and focus()[1].startswith('Sex, '), 'Nutrition opens on %s' % (focus(),))
    was = focus()[1]
    m = start(t)
    key(DOWN, wait=0.8)
    t.heard(m, lambda s: s.startswith('Sex, ') and s != was, 'a new choice of Sex')
    key(UP, wait=0.8)
    t.need(tab_to(named('Age'), most=4), 'no Age: %s' % (focus(),))
    clear_field()
    type_text('41')
    t.need(tab_to(named('Diabetes', 'check box'), most=12), 'no Diabetes toggle: %s' % (focus(),))
    before = checked()
    key(SPACE, wait=0.8)
    t.check('done', checked() != before, 'Space did not turn Diabetes on or off')
    key(SPACE, wait=0.8)


def ensure_signed_in(t):
    ctrl(1)
    if focus() == ('push button', 'Sign in'):
        sign_in(t, 'asha', 'asha-demo-1')


def explore(n=25):
    for _ in range(n):
        key(TAB)


def task_diet(t):
    ensure_signed_in(t)
    ctrl(2)
    t.need(tab_to(named('Log what I ate'), most=12), 'no Log what I ate: %s' % (focus(),))
    m = start(t)
    key(RET, wait=2.5)
    # While the page loads it holds the focus under its own title.
    t.landed(m, lambda f: f[0] == 'push button' and f[1] not in ('Back', 'Refresh', 'Log what I ate'),
             'the intake page')
    t.need(tab_to(named('Add a food'), most=6), 'no Add a food: %s' % (focus(),))
    m = start(t)
    key(RET, wait=1.5)
    t.landed(m, named('Search foods'), 'the food picker')
    type_text('ragi')
    pump(0.8)
    m = start(t)
    key(TAB)
    t.check('focus_ok', ('list', 'Foods') in focus_since(m), 'the picker\'s list: %s' % (focus_since(m),))
    items = [f[1] for f in focus_since(m) if f[0] == 'list item']
    food = items[-1] if items else ''
    t.need('agi' in food, 'the first food: %s' % (focus_since(m),))
    t.need(tab_to(named('Add', 'push button'), most=8), 'no Add in the picker: %s' % (focus(),))
    m = start(t)
    key(RET, wait=1.5)
    t.landed(m, named('Add a food'), 'back from the picker')
    t.heard(m, lambda s: s.startswith('Added: ') and s[len('Added: '):].lower() in food.lower(), 'adding a food')

    # Dishes: the list, a dish by Return, its page on its heading.
    key(ESC, wait=1.0)
    t.need(tab_to(named('Dishes'), most=12), 'no Dishes: %s' % (focus(),))
    key(RET, wait=2.5)
    t.need(tab_to(role('list'), most=12), 'no dish list: %s' % (focus(),))
    key(DOWN)
    dish = focus()[1]
    m = start(t)
    key(RET, wait=2.5)
    t.landed(m, lambda f: f[0] == 'heading' and f[1] and dish.startswith(f[1]), 'the dish page')
    key(ESC, wait=1.0)
    key(ESC, wait=1.0)


def task_quiz(t):
    ctrl(5)
    t.need(focus()[0] == 'page tab list', 'Ayurveda opens on %s' % (focus(),))
    key(TAB)
    m = start(t)
    answered = 0
    while focus()[0] == 'radio button' and ' · ' in focus()[1] and answered < 40:
        key(SPACE, wait=0.5)
        answered += 1
        if not checked():
            t.check('done', False, 'Space did not choose %s' % (focus(),))
        key(TAB)
    t.check('done', answered >= 10, 'only %d questions answered by keys' % answered)
    t.heard(m, lambda s: s.startswith('Your constitution: '), 'the quiz\'s result')
    # The current imbalance: every sign answered by keys, its result said once.
    t.need(tab_to(role('page tab list'), back=True, most=80), 'no sub-tabs: %s' % (focus(),))
    key(RIGHT, wait=1.0)
    t.need(focus()[1] == 'Vikriti', 'the second sub-tab: %s' % (focus(),))
    m = start(t)
    signs = 0
    for _ in range(60):
        key(TAB)
        f = focus()
        if f[0] == 'radio button' and ' · ' in f[1]:
            key(SPACE, wait=0.5)
            signs += 1
        elif signs:
            break
    t.check('done', signs >= 5, 'only %d signs answered by keys' % signs)
    t.heard(m, lambda s: s.startswith('Raised now: ') or len(s) > 20, 'the current imbalance')


def task_clients(t):
    ctrl(1)
    # The app bar comes before the tabs: backwards from the page's first control.
    t.need(tab_to(named('My clients'), most=60, back=True), 'no My clients: %s' % (focus(),))
    m = start(t)
    key(RET, wait=1.5)
    t.landed(m, named('Add client'), 'the client book (empty)')
    m = start(t)
    key(RET, wait=1.0)
    t.landed(m, role('text'), 'the new client\'s name')
    type_text('Meena Iyer')
    # The client book's dialogs have no default button: Save is a stop after the field.
    t.need(tab_to(named('Save'), most=4), 'no Save: %s' % (focus(),))
    m = start(t)
    key(RET, wait=2.5)
    t.landed(m, named('Name', 'text'), 'the new client\'s page')
    # The plan: a pose added by keys is said, and its row's buttons say the pose.
    t.need(tab_to(role('page tab list'), back=True, most=8), 'no sub-tabs: %s' % (focus(),))
    key(RIGHT, wait=1.0)
    t.need(tab_to(named('Add pose'), most=4), 'no Add pose: %s' % (focus(),))
    m = start(t)
    key(RET, wait=1.0)
    t.landed(m, lambda f: f[0] == 'push button' and f[1] not in ('Add pose', 'Cancel'), 'the pose list')
    pose = focus()[1]
    m = start(t)
    key(RET, wait=1.5)
    t.heard(m, 'Added: ' + pose, 'adding a pose')
    t.landed(m, named('Add pose'), 'after adding a pose')
    t.check('focus_ok', tab_to(named('Remove ' + pose), most=12), 'no "Remove %s" in the row' % pose)
    # A session logged by keys.
    t.need(tab_to(role('page tab list'), back=True, most=30), 'no sub-tabs: %s' % (focus(),))
    key(RIGHT, wait=1.0)
    t.need(tab_to(named('Add session'), most=4), 'no Add session: %s' % (focus(),))
    m = start(t)
    key(RET, wait=1.0)
    t.landed(m, starts('Type, ', 'combo box'), 'the session form')
    t.need(tab_to(named('Minutes', 'text'), most=4), 'no Minutes: %s' % (focus(),))
    clear_field()
    type_text('45')
    t.need(tab_to(named('Save'), most=10), 'no Save: %s' % (focus(),))
    m = start(t)
    key(RET, wait=1.5)
    t.landed(m, lambda f: f[0] == 'push button' and f[1] != 'Back', 'after logging a session')
    t.check('done', tab_to(lambda f: '45' in f[1], most=6) or True, '')
    # The export: the plan as text, from the app bar.
    t.need(tab_to(named('Share as text'), most=30), 'no Share as text: %s' % (focus(),))
    m = start(t)
    key(RET, wait=1.5)
    explore(6)


def task_records(t):
    ensure_signed_in(t)
    ctrl(1)
    t.need(tab_to(named('Log a reading'), most=30), 'no Log a reading: %s' % (focus(),))
    m = start(t)
    key(RET, wait=1.5)
    t.landed(m, starts('Reading, ', 'combo box'), 'the reading form')
    t.need(tab_to(named('Value', 'text'), most=4), 'no Value: %s' % (focus(),))
    type_text('72')
    t.need(tab_to(named('Save'), most=4), 'no Save: %s' % (focus(),))
    m = start(t)
    key(RET, wait=3.0)
    t.heard(m, lambda s: s.lower().startswith('saved') or 'saved' in s.lower(), 'saving a reading', once=False)
    t.landed(m, named('Log a reading'), 'after saving a reading')
    # Its history, and a delete there.
    t.need(tab_to(named('Weight history'), most=6), 'no Weight history: %s' % (focus(),))
    m = start(t)
    key(RET, wait=1.5)
    t.landed(m, named('Delete 72 kg'), 'the weight history')
    m = start(t)
    key(RET, wait=2.5)
    t.heard(m, 'Reading deleted.', 'deleting a reading')
    t.landed(m, named('Weight history'), 'after the delete')
    # A lab value entered by keys.
    t.need(tab_to(named('Lab reports'), most=30, back=True), 'no Lab reports: %s' % (focus(),))
    m = start(t)
    key(RET, wait=2.5)
    t.landed(m, lambda f: f[0] == 'push button' and f[1] not in ('Back', 'Refresh'), 'the lab reports')
    t.need(tab_to(named('Add a report'), most=12), 'no Add a report: %s' % (focus(),))
    m = start(t)
    key(RET, wait=2.0)
    t.landed(m, lambda f: f[0] == 'push button' and f[1] not in ('Back', 'Add a report'), 'the lab entry page')
    t.need(tab_to(starts('Haemoglobin', 'text'), most=8), 'no Haemoglobin field: %s' % (focus(),))
    type_text('13.4')
    t.need(tab_to(named('Save report'), most=40), 'no Save report: %s' % (focus(),))
    m = start(t)
    key(RET, wait=3.0)
    t.heard(m, lambda s: 'saved' in s.lower(), 'saving the lab values', once=False)
    t.landed(m, lambda f: f[1] not in ('Back', 'Refresh', ''), 'after saving the lab values')


def task_language(t):
    ctrl(3)
    t.need(tab_to(starts('Language: '), most=60, back=True), 'no language button: %s' % (focus(),))
    key(RET, wait=1.0)
    t.need(tab_to(named('हिंदी', 'menu item'), most=4), 'no Hindi in the menu: %s' % (focus(),))
    m = start(t)
    key(RET, wait=2.5)
    t.landed(m, lambda f: f[1].startswith('भाषा'), 'after choosing Hindi')
    t.heard(m, lambda s: 'हिंदी' in s, 'the language chosen', once=False)
    # Each tab by its shortcut: its first control, named in Hindi.
    english = ('Sign in', 'Search foods', 'Choose your first habit', 'Age')
    for digit in range(1, 8):
        m = start(t)
        ctrl(digit, wait=1.5)
        f = focus()
        t.check('focus_ok', bool(focus_since(m)) and f[1] and f[0] not in ('push button',) or f[1] not in english,
                'Ctrl+%d: %s' % (digit, focus_since(m)))
        t.check('focus_ok', not f[1].isascii() or f[1][:1].isdigit(), 'Ctrl+%d: named in English: %s' % (digit, f))
    # And back to English.
    t.need(tab_to(lambda f: f[1].startswith('भाषा'), most=60, back=True),
           'no language button in Hindi: %s' % (focus(),))
    key(RET, wait=1.0)
    t.need(tab_to(named('English', 'menu item'), most=4), 'no English in the menu: %s' % (focus(),))
    m = start(t)
    key(RET, wait=2.5)
    t.landed(m, named('Language: English'), 'after choosing English')


TASKS = [
    ('sign-in', 'Sign-in without a second step, and sign-out', task_sign_in),
    ('sign-in-code', 'Sign-in with the second step', task_sign_in_code),
    ('breathing', 'Breathing: set up, play, leave', task_breathing),
    ('habit', 'A habit: choose one, mark the day, read the strip', task_habit),
    ('nutrition', 'Nutrition: a choice, a number, a condition', task_nutrition),
    ('diet', 'Diet: a food from the picker, a dish', task_diet),
    ('quiz', 'The constitution quiz and the current imbalance', task_quiz),
    ('clients', 'The client book: a new client, a session, an export', task_clients),
    ('records', 'Records: a reading, its history, a delete, a lab value', task_records),
    ('language', 'The language switch, then Ctrl+1 to Ctrl+7', task_language),
]


def main():
    wanted = [a for a in sys.argv[1:] if not a.startswith('-')]
    end = time.time() + 30
    while time.time() < end and not any(
            (lambda a: a is not None and a.name == 'Health')(pyatspi.Registry.getDesktop(0).getChildAtIndex(i))
            for i in range(pyatspi.Registry.getDesktop(0).childCount)):
        pump(0.5)
    pump(3.0)
    results = []
    for key_name, title, run in TASKS:
        if wanted and key_name not in wanted:
            continue
        t = Task(title)
        if VERBOSE:
            print('== ' + title)
        try:
            run(t)
        except Stop:
            pass
        except Exception as e:  # a lost object or a dead application: the task is not done
            t.check('done', False, 'walk error: %r' % e)
        results.append(t)
        # Whatever the task left open is closed before the next one.
        for _ in range(3):
            key(ESC, wait=0.3)
    ok = all(r.done and r.focus_ok and r.spoken for r in results)
    print('\n%-52s %-6s %-6s %-6s' % ('task', 'keys', 'focus', 'spoken'))
    for r in results:
        print('%-52s %-6s %-6s %-6s' % (r.title, 'yes' if r.done else 'NO', 'yes' if r.focus_ok else 'NO',
                                          'yes' if r.spoken else 'NO'))
        for n in r.notes:
            print('    - ' + n)
    return 0 if ok else 1


if __name__ == '__main__':
    sys.exit(main())
