/*
 * Grades a folder by type, then owner, then permissions; the first failure decides.
 */
#include "single_instance/instance_folder.hpp"

namespace hxqd::single_instance {

FolderVerdict judgeFolder(const FolderFacts& facts, unsigned uid) {
    if (!facts.isDirectory) return FolderVerdict::NotAFolder;
    if (facts.owner != uid) return FolderVerdict::OwnedByAnother;
    // Mode 0750 leaves 050 here; 0700 leaves 0.
    if ((facts.mode & 077) != 0) return FolderVerdict::OpenToOthers;
    return FolderVerdict::Private;
}

}  // namespace hxqd::single_instance
