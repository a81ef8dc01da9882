// The two stages of cloning: read and clear the source expander, write the target one.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/model/access_code.h"
#include "platform/message_service.h"
#include "utilities/cloner/clone_frames.h"
#include "utilities/cloner/clone_image.h"
#include "utilities/cloner/clone_key.h"
#include "utilities/cloner/clone_link.h"
#include "utilities/cloner/clone_view.h"

namespace vessari {

// Attempt limits and waits before reading, in milliseconds.
struct CloneExchangeRules {
    int loginAttempts = 250;
    int readAttempts = 20;
    int writeAttempts = 20;
    int confirmAttempts = 4;  // code change, restart and end of session
    std::uint32_t loginWait = 40;
    std::uint32_t identityWait = 40;
    std::uint32_t blockReadWait = 30;
    std::uint32_t confirmWait = 150;
};

class CloneTransfer {
public:
    enum class Result { Done, Failed };

    CloneTransfer(CloneLink& link, MessageService& messages, const CloneKey& key,
                  CloneExchangeRules rules = {});

    // Stage 1 on an open port, with the code typed for the source (four digits as 0x4725 for "4725").
    // The whole image is read and proven before anything is cleared: a second reading from the top down,
    // by requests whose answers no other request's can pass for, must give every kept block as the first
    // one did (or two such readings must agree), since an answer the expander sends twice, or one later
    // than any counted, passes every frame check. Once complete the image is kept through any later failure,
    // and a repeated stage only clears. Each block cleared, and the new code, are proven as the image is:
    // a status answer may be another request's.
    Result readSource(std::uint16_t code, CloneView& view);
    // Stage 2 on an open port: the image goes into the target from the top down, each block proven by
    // reading it back, and the target gets `newCode`.
    Result writeTarget(std::uint16_t newCode, CloneView& view);

    bool imageComplete() const { return m_imageComplete; }
    const CloneImage& image() const { return m_image; }
    enum class ImageCheck { Taken, Damaged, OtherKind };
    // A loaded clone file; the top and kind of stage 1 stay. Refused, the image unchanged, when it does
    // not decipher to an expander's settings with this transfer's key (Damaged), or when it holds a
    // settings memory of another size than the expander stage 1 read (OtherKind), whose blocks beyond
    // its own top would be written as noise or its own upper blocks dropped.
    ImageCheck replaceImage(const CloneMemory& bytes);

    // After a stage that is done: what the expander did not confirm, as one text; empty when all was.
    const std::string& warning() const { return m_warning; }

private:
    enum class Login { Accepted, WrongCode, NoAnswer };
    // A block written and read back: as written, never answered, or otherwise each time it was written.
    enum class Written { Proven, NoAnswer, NotTaken };

    using Block = clone_frames::Block;
    class Progress;

    Login login(const AccessCode& code, CloneView& view);
    Login loginAttempts(const AccessCode& code, CloneView& view, bool shown, std::uint64_t refusalsFrom = 0);
    Login loginPastPause(const AccessCode& code, CloneView& view);
    bool readIdentity(CloneView& view, std::uint8_t& identity);
    bool readImage(CloneView& view, Progress& progress);
    bool readProven(std::uint32_t address, Block& block, CloneView& view);
    bool settleBlock(std::uint32_t address, Block& block, CloneView& view);
    Written clearSource(CloneView& view, Progress& progress, std::uint32_t& failedAt);
    Written writeImage(CloneView& view, Progress& progress, std::uint32_t& failedAt);
    bool readBlock(std::uint32_t address, Block& block, CloneView& view);
    bool writeBlock(std::uint32_t address, std::span<const std::uint8_t, kCloneBlockSize> data,
                    CloneView& view, int& attemptsLeft);
    Written writeProven(std::uint32_t address, std::span<const std::uint8_t, kCloneBlockSize> data,
                        CloneView& view);
    Login changeCode(const AccessCode& oldCode, const AccessCode& newCode, CloneView& view);
    Login codeHeld(const AccessCode& oldCode, const AccessCode& newCode, CloneView& view);
    bool codeTaken(const AccessCode& newCode, const Block& first, bool restarted, CloneView& view);
    void endSession(CloneView& view);
    bool restart(CloneView& view);
    bool targetMayBeWritten(CloneView& view);
    bool isImageSource(std::uint8_t identity, CloneView& view);
    bool targetTakesImage(CloneView& view);

    Result fail(const char* text, CloneView& view);
    Result failWrite(Written written, std::uint32_t address, const char* start, const char* end,
                     CloneView& view);
    void stepProgress(CloneView& view, std::size_t halfBlocksDone);
    void addWarning(const char* text);

    CloneLink& m_link;
    MessageService& m_messages;
    CloneKey m_key;
    CloneExchangeRules m_rules;

    CloneImage m_image;
    bool m_imageComplete = false;
    std::uint32_t m_top = 0;            // of the expander stage 1 read
    std::uint32_t m_imageTop = 0;       // of the held image: stage 2 writes nothing above it
    std::uint8_t m_identity = 0;        // of the source whose image this is
    std::size_t m_provingReadings = 0;  // so far: the next one's part lengths follow on from the last's
    // When the request refused last went out, at the earliest: the expander's login pause runs from no
    // sooner.
    std::uint64_t m_refusedSince = 0;
    std::string m_warning;
};

}  // namespace vessari
