/*
 * Drives feature capture from the choice of a type to the finished or abandoned feature.
 * OnNewFeature leads into StartCapture, which first starts the feature in the capture object and
 * then hands a new attribute set to the entry view. AddFeature finishes the feature or EndFeature
 * drops it, and either can post the command that begins the next round. Whether a feature is open
 * is read from the capture object's depth, not kept here. A close request from the data file
 * arrives through the subscription and can be cancelled during entry.
 */
#include "mapview/capture/CaptureController.h"

#include "core/messages/FormatMessage.h"
#include "core/messages/Message.h"
#include "core/messages/ResString.h"
#include "data/capture/DataCapture.h"
#include "data/features/DataDictionary.h"
#include "data/features/DictionaryFeatureType.h"
#include "data/features/FeatureAttributes.h"
#include "data/features/FeatureManager.h"
#include "data/file/RVXDataFile.h"
#include "mapview/symbology/FeatureTypeStyleList.h"
#include "platform/kernel/Thread.h"
#include "platform/user/MessageBox.h"

tCaptureController::tCaptureController(CFeatureManager& featureManager,
                                       CDataCapture& capture,
                                       CSelectionManager& selection,
                                       CFeatureSymbology& symbology)
    : m_featureManager(featureManager)
    , m_capture(capture)
    , m_selection(selection)
    , m_styles(std::make_unique<tFeatureTypeStyleList>(featureManager.GetDataFile(),
                                                       symbology,
                                                       selection))
{
    // Subscribed last, so that an event finds the style list already built.
    m_dataFileSubscription =
        featureManager.GetDataFile().SubscribeScoped(this, &tCaptureController::OnDataFileEvent);
}

tCaptureController::~tCaptureController()
{
    m_dataFileSubscription.Reset();
    m_styles.reset();
}

void tCaptureController::OnNewFeature()
{
    plat::AssertUiThread();
    if (m_windows == nullptr) {
        return;
    }
    const std::optional<tCaptureWindows::tChoice> choice =
        m_windows->ChooseFeature(m_selection, *m_styles, m_featureType);
    if (!choice) {
        // Cancelling forgets the type, so the next dialog gets -1 instead of the previous choice.
        m_featureType = -1;
        return;
    }
    StartCapture(choice->featureType, choice->source);
}

void tCaptureController::StartCapture(std::int32_t featureType, std::int32_t source)
{
    plat::AssertUiThread();
    // Set before the start, so a refused type is still the one passed to the next dialog.
    m_featureType = featureType;
    if (m_capture.StartFeature(featureType) < 0) {
        // Refused (the data file said why): no attributes to enter.
        return;
    }
    if (m_windows == nullptr) {
        return;
    }
    (void)m_windows->OpenEnterAttributes();
    if (tEnterAttributesTarget* view = m_windows->FindEnterAttributes()) {
        view->SetFeature(std::make_unique<tFeatureAttributes>(
                             m_featureManager.GetDataFile().GetDataDictionary(), featureType),
                         source, *m_styles);
    }
}

tCaptureStatus tCaptureController::CheckAttributes(const tFeatureAttributes& attributes) const
{
    const std::int32_t count = m_capture.GetPositionCount();
    if (count == 0) {
        return tCaptureStatus(tCaptureStatus::kNoPositions);
    }
    const tDictionaryFeatureType* type =
        m_featureManager.GetDataFile().GetDataDictionary().GetFeatureTypeAt(
            attributes.GetFeatureTypeIndex());
    // A line with 1 position yields kTooFewPositions with minimum 2, while an area with 3 passes.
    // Other kinds, and a type not found in the dictionary, need 1.
    std::int32_t minimum = 1;
    if (type != nullptr && type->GetKind() == tDictionaryFeatureType::kLine) {
        minimum = 2;
    } else if (type != nullptr && type->GetKind() == tDictionaryFeatureType::kArea) {
        minimum = 3;
    }
    if (count < minimum) {
        return tCaptureStatus(tCaptureStatus::kTooFewPositions, minimum);
    }
    return {};
}

bool tCaptureController::Validate(const tFeatureAttributes& attributes) const
{
    const tCaptureStatus status = CheckAttributes(attributes);
    if (!status.IsError()) {
        return true;
    }
    const QString text = status.GetText() + QStringLiteral("\n\n") + LoadResString(5650);
    // Any answer but Yes counts as No and leaves the feature open.
    return CMessage::WarningQuestion(text, nullptr).Show() == plat::IDYES;
}

void tCaptureController::AddFeature(const tFeatureAttributes& attributes)
{
    plat::AssertUiThread();
    if (!Validate(attributes)) {
        return;
    }
    // At depth 0 there is nothing to finish; the window still closes and the next round is posted.
    if (m_capture.GetDepth() > 0 && m_capture.FinishFeature(attributes) < 0) {
        // Its end was not written: the feature and its window stay open.
        return;
    }
    if (m_windows == nullptr) {
        return;
    }
    (void)m_windows->CloseEnterAttributes();
    m_windows->PostNextFeature();
}

void tCaptureController::EndFeature(bool next)
{
    plat::AssertUiThread();
    // The window goes first: if it refuses, the feature must stay, since its entry is still on
    // screen.
    if (m_windows != nullptr && !m_windows->CloseEnterAttributes()) {
        return;
    }
    // The positions entered so far are given up here, not finished; at any other depth the capture
    // is left alone.
    if (m_capture.GetDepth() == 1) {
        (void)m_capture.AbandonFeature();
    }
    if (next && m_windows != nullptr) {
        m_windows->PostNextFeature();
    }
}

bool tCaptureController::LogPosition(const tCapturePosition& position, bool replace)
{
    return m_capture.LogPosition(position, replace);
}

void tCaptureController::OnDataFileEvent(std::int32_t code, std::int32_t /*value*/)
{
    if (code == tRVXDataFile::kEventCloseRequested) {
        QueryCloseDuringCapture();
    }
}

void tCaptureController::QueryCloseDuringCapture()
{
    // Without both a feature at depth 1 and an open entry window nobody is asked, and the close
    // goes ahead.
    if (m_capture.GetDepth() != 1 || m_windows == nullptr || !m_windows->IsEnterAttributesOpen()) {
        return;
    }
    tEnterAttributesTarget* view = m_windows->FindEnterAttributes();
    // Only a refusal by the view cancels the close; without a view it proceeds.
    if (view != nullptr && !view->QueryCloseForCapture()) {
        m_featureManager.GetDataFile().CancelClose();
    }
}
