// The identification query on interrupt 10h: its function code and the words that name a copy.
#pragma once

#include <cstdint>  // fixed widths

// AX of the query. A resident copy that knows the query word in BX answers in CX, DH and DL.
constexpr uint16_t kIdentifyFunction = 0xDAAD;

// The resident framework's own pair, in force until a program sets its identity.
constexpr uint16_t kFrameworkQueryWord = 0x5A52;
constexpr uint16_t kFrameworkAnswerWord = 0x5253;

// ZORTSR's pair, which Quillet asks with to find it.
constexpr uint16_t kZortsrQueryWord = 0x5A54;
constexpr uint16_t kZortsrAnswerWord = 0x4F4B;

static_assert(kZortsrQueryWord != kFrameworkQueryWord && kZortsrAnswerWord != kFrameworkAnswerWord,
              "ZORTSR must not answer a query made with the framework's own pair");
