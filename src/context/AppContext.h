#pragma once

class Preferences;
class ContentFiles;
class Clock;
class Session;
class RecordsStore;
class PracticeStore;
class HabitStore;
class AyurStore;
class ClientStore;
class DinaReminders;
class CredentialStore;
class DocumentPicker;
class PracticeCues;
class Clipboard;
class ShareSheet;
class FileOpener;
class UrlOpener;
class VexoRegistry;
class VexoHelp;
class VexoUpdater;
class PageHost;

// What screens are given: the process-wide stores and services, created once by HealthApp (tests build
// their own). Pointers stay valid for the life of every screen; a member is null only while the part of the
// application that owns it has not been built.
struct AppContext
{
    Preferences* prefs = nullptr;
    ContentFiles* content = nullptr;
    Clock* clock = nullptr;
    Session* session = nullptr;
    RecordsStore* records = nullptr;
    PracticeStore* practice = nullptr;
    HabitStore* habits = nullptr;
    AyurStore* ayur = nullptr;
    ClientStore* clients = nullptr;
    DinaReminders* reminders = nullptr;
    DocumentPicker* documents = nullptr;
    PracticeCues* cues = nullptr;
    Clipboard* clipboard = nullptr;
    ShareSheet* share = nullptr;
    FileOpener* files = nullptr;
    UrlOpener* urls = nullptr;
    PageHost* pages = nullptr; // pushes pages over the home shell, shows transient messages

    VexoRegistry* registry = nullptr; // the companion apps
    VexoHelp* help = nullptr;         // the help service
    VexoUpdater* updater = nullptr;   // self-update
};
