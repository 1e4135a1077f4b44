// MEMCHAIN: lists DOS's memory blocks, one line each: the arena header's segment, the owner's
// PSP, the block's size in bytes and the owner's name, as DOS's memory report reads them.
#pragma once

class MemoryChain {
 public:
  void Main();
};
