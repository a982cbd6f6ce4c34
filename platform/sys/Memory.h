#pragma once
// Heap freed after large work stays with the process: the allocator keeps it
// for later requests, and the system sees it as still in use. After a preview
// is closed, a page is left or the database is compacted, the program gives
// it back.
void ReturnFreedMemory();
