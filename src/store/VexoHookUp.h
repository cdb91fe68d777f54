#pragma once

class RecordsStore;

// Installs the companion apps' profile hook that reads the records store afresh on every call: the signed-in
// person's own name and date of birth, and nothing while someone else's records are selected or nobody is
// signed in.
void hookUpVexo(RecordsStore& records);
