#pragma once

#include "readers/dxf/DXFEntity.h"

#include <cstdint>
#include <memory>
#include <string>

// The text family: TEXT, MTEXT, ATTDEF and ATTRIB records.

/// What every text record has. Its own SetGroup keeps nothing.
class tDXFTextBase : public tDXFEntity
{
public:
    [[nodiscard]] std::int32_t GetType() const override { return kDXFRecordText; }
    bool SetGroup(const tDXFGroup& group) override;

    virtual void SetRotation(double radians) { rotation = radians; }
    /// Radians.
    [[nodiscard]] virtual double GetRotation() const { return rotation; }
    [[nodiscard]] virtual tDXFPoint3 GetAnchorPoint() const { return insertionPoint; }
    [[nodiscard]] virtual tDXFPoint3 GetSecondPoint() const { return insertionPoint; }
    virtual void SetSecondPoint(const tDXFPoint3& point) { (void)point; }
    [[nodiscard]] virtual tDXFPoint3 GetInsertionPoint() const { return insertionPoint; }
    virtual void SetInsertionPoint(const tDXFPoint3& point) { insertionPoint = point; }
    /// Brings points and rotation given in object coordinates to world
    /// coordinates (TEXT); the others are in world coordinates already.
    virtual void ToWorld() {}
    /// A heap copy of every field for TEXT and MTEXT; null for the others.
    [[nodiscard]] virtual std::unique_ptr<tDXFTextBase> Clone() const { return nullptr; }
    [[nodiscard]] virtual std::int32_t GetHorizontalJustification() const { return 0; }
    [[nodiscard]] virtual std::int32_t GetVerticalAlignment() const { return 0; }
    [[nodiscard]] virtual std::int32_t GetGenerationFlags() const { return 0; }
    [[nodiscard]] virtual std::int32_t GetAlignmentCode() const { return 15; }
    [[nodiscard]] virtual double GetXDirectionX() const { return 0.0; }
    [[nodiscard]] virtual double GetXDirectionY() const { return 0.0; }
    [[nodiscard]] virtual double GetXDirectionZ() const { return 0.0; }

    tDXFPoint3 insertionPoint;
    std::string styleName = "STANDARD";
    std::string text;
    double height = 0.0;
    double rotation = 0.0;      // radians
    double obliqueAngle = 0.0;  // radians
    double spare = 0.0;
    double referenceWidth = 0.0;  // MTEXT's 41
};

class tDXFText : public tDXFTextBase
{
public:
    bool SetGroup(const tDXFGroup& group) override;
    [[nodiscard]] double GetRotation() const override;
    [[nodiscard]] tDXFPoint3 GetAnchorPoint() const override;
    [[nodiscard]] tDXFPoint3 GetSecondPoint() const override { return secondPoint; }
    void SetSecondPoint(const tDXFPoint3& point) override { secondPoint = point; }
    [[nodiscard]] std::unique_ptr<tDXFTextBase> Clone() const override;
    /// The points and rotation through the extrusion's object coordinates;
    /// the extrusion is then (0, 0, 1).
    void ToWorld() override;
    [[nodiscard]] std::int32_t GetHorizontalJustification() const override
    {
        return horizontalJustification;
    }
    [[nodiscard]] std::int32_t GetVerticalAlignment() const override { return verticalAlignment; }
    [[nodiscard]] std::int32_t GetGenerationFlags() const override { return generationFlags; }
    /// h + 3 v for h up to 3; 13 for h = 4; else 14.
    [[nodiscard]] std::int32_t GetAlignmentCode() const override;

    tDXFPoint3 secondPoint;
    tDXFNormal extrusion;
    std::int32_t generationFlags = 0;
    std::int32_t horizontalJustification = 0;
    std::int32_t verticalAlignment = 0;
};

/// MTEXT. Its text is every 3 (a chunk) and 1 in file order, joined.
class tDXFMText : public tDXFTextBase
{
public:
    bool SetGroup(const tDXFGroup& group) override;
    [[nodiscard]] double GetRotation() const override;
    [[nodiscard]] std::unique_ptr<tDXFTextBase> Clone() const override;
    [[nodiscard]] std::int32_t GetAlignmentCode() const override { return alignmentCode; }
    [[nodiscard]] double GetXDirectionX() const override { return xDirection.x; }
    [[nodiscard]] double GetXDirectionY() const override { return xDirection.y; }
    [[nodiscard]] double GetXDirectionZ() const override { return xDirection.z; }
    void SetAlignmentCode(std::int32_t code) { alignmentCode = code; }

    std::int32_t alignmentCode = 3;
    tDXFPoint3 xDirection;
};

/// ATTDEF: tag 2, prompt 3, flags 70 and nothing else.
class tDXFAttdef : public tDXFTextBase
{
public:
    [[nodiscard]] std::int32_t GetType() const override { return kDXFRecordAttdef; }
    bool SetGroup(const tDXFGroup& group) override;
    std::int32_t flags = 0;
    std::string tag;
    std::string prompt;
};

/// ATTRIB: tag 2; 70 accepted and not kept; nothing else.
class tDXFAttrib : public tDXFTextBase
{
public:
    [[nodiscard]] std::int32_t GetType() const override { return kDXFRecordAttrib; }
    bool SetGroup(const tDXFGroup& group) override;
    std::string tag;
};
