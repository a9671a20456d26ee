#pragma once
/**
 * Clipboard formats of drag and drop.
 *
 * Every kind of dragged or copied data (`KT_DragDropType`) has one clipboard format: a 16-bit
 * identifier registered under a name when the library loads. Identifiers are our own, handed out
 * from 0xC000 upwards in order of registration (the range that registered formats occupy), so the
 * editor can offer and accept data inside the process without any window system; when it talks to
 * the X11 CLIPBOARD selection it maps a format to an atom by its name. Registering takes no X
 * connection and opens nothing.
 *
 * Registration is idempotent: a name that is already registered (compared without regard to
 * ASCII case) gives back its first identifier.
 *
 * Thread contract: any thread. The drag-and-drop formats are registered by a static initialiser
 * before any instance exists and never change; the registry is guarded for later registrations.
 */
#include "KT_View/KT_DragDropType.h"

#include <cstdint>

/** The first identifier handed out by `KT_registerClipboardFormat`. */
inline constexpr uint16_t kClipboardFormatFirstId = 0xC000;
/** How many names the registry holds; further registrations fail with 0. */
inline constexpr int32_t kClipboardFormatCapacity = 256;

/**
 * Registers a format name (1 to 255 characters) and returns its identifier; an already
 * registered name returns the identifier it got first. Returns 0 for a null or empty name, a name
 * of 256 characters or more, or a full registry. Any thread.
 */
uint16_t KT_registerClipboardFormat(const char* name);

/** The name registered for `format`, or null when that identifier was never handed out. Any thread.
 */
const char* KT_getClipboardFormatName(uint16_t format);

/**
 * The format registered at load for a kind of data. A kind outside `Unknown` .. `Text` (such as
 * the count `Num`) is a caller's fault: it fails the assertion "type >= KT_DragDropType::Unknown"
 * or "type < KT_DragDropType::Num" and never reads outside the table. Any thread.
 */
uint16_t getDragDropClipboardFormat(KT_DragDropType type);

/**
 * The kind whose format is `format`, or `KT_DragDropType::Num` when no kind has it (for data
 * offered by others). Any thread.
 */
KT_DragDropType KT_getDragDropTypeOfClipboardFormat(uint16_t format);
