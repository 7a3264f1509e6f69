#pragma once
// The block structure pass: run once at the end of loading, it rewrites every
// block statement into a marked form so that the executor never searches for
// the end of a block at run time.
//
// A marked statement is a two-character marker, a blank and the fields of the
// form. Fields are separated by a back-quote (U+0060) and keep their blanks
// (expressions are trimmed by the evaluator); a back-quote inside a string
// literal of an expression is not a separator, so split outside quotes.
// Distances are the partner's statement number minus the carrier's own.
//
//   IF c THEN s ELSE t     1# c 1# s 4# t          (the " 4# t" part only with an ELSE)
//   IFB c [THEN]           2# c`elseif`else`endif  (a missing ELSEIF or ELSE: -1 - own number)
//   ELSEIF c [THEN]        2# c`elseif`else`endif  (counted from the ELSEIF)
//   ENDIF / ELSE           3# / 4#
//   FOR v = a TO b [STEP c] 5# v`a`b`c`next       (c is 1 without STEP)
//   NEXT                   6#
//   WHILE c / WEND         7# c`wend / 8#
//   REPEAT / UNTIL c       9# c`until / 1~ c       (the REPEAT carries its UNTIL's condition)
//   SELECT e               2~ e`d,list`d,DEFAULT`d,SELEND (one entry per CASE and DEFAULT, in order)
//   SELEND / CASE l / DEFAULT   3~ / 4~ l / 5~
//   TRY                    6~ k a b  (k 0: FINALLY, 1: EXCEPT; a: TRY to handler; b: handler to ENDTRY)
//   FINALLY / EXCEPT / ENDTRY   7~ / 8~ / 9~
//
// The closing words keep whatever followed the keyword after their marker
// ("NEXT I" becomes "6# I"; its FOR reports the error). Block errors are not
// reported here: the statement becomes kErrorMarker followed by the message,
// and the syntax check reports it with its line.

#include <string>
#include <vector>

#include "engine/messages.h"

namespace kobu {

// Rewrites the block statements of `statements` in place. Every search for a
// partner ends at a statement that is exactly FEND. Linear in the number of
// statements (plus the size of the marked forms), whatever the nesting depth.
void MarkBlockStructure(std::vector<std::u16string>& statements, Language language);

}  // namespace kobu
