// What opening a save did about an interrupted earlier save, told by either window.
#pragma once

namespace osv {

class Messages;
class SaveSession;

// Shows the session's notice of a save put back from its journal, if an opening made one.
void ShowRecoveryNotice(Messages& messages, SaveSession& session);

}  // namespace osv
