// Every topic file the program asks its help file for. Windows take their topic from here, so
// the topic tests can prove that each one is in the built archive.
#pragma once

#include <span>

namespace vantrel::topic {

// Main window and dialogs.
inline constexpr char ZolteQelManual[] = "Zolte Qel Manual.htm";
// Each value is the topic's file name as stored in the help archive, spaces included, with no
// leading slash. ChmBrowser::topicUrl puts it into a chm: URL path, and topicOf decodes it back
// fully, so the text reaches the archive lookup as it stands.
inline constexpr char Communications[] = "Communications.htm";
inline constexpr char SelectCommMode[] = "Select Comm Mode.htm";
inline constexpr char SelectDriveModel[] = "Select Drive Model.htm";
inline constexpr char ColorSettings[] = "Color Settings.htm";
inline constexpr char Notes[] = "Notes.htm";

// Block windows.
inline constexpr char AnalogInputs[] = "Analog Inputs.htm";
// Each name is an inline constexpr array, so it has one definition and one address in every
// translation unit. The pointer table in allTopics and the DefaultTopic pointer both refer to that
// address.
inline constexpr char DigitalInputs[] = "Digital Inputs.htm";
inline constexpr char FrequencyInput[] = "Frequency Input.htm";
inline constexpr char AccelDecel[] = "AccelDecel.htm";
inline constexpr char AuxPI[] = "Aux PI.htm";
inline constexpr char Calibration[] = "Calibration.htm";
inline constexpr char CurrentLoop[] = "Current Loop.htm";
inline constexpr char Diagnostics[] = "Diagnostics.htm";
inline constexpr char FaultLogic[] = "Fault Logic.htm";
inline constexpr char FaultLog[] = "Fault Log.htm";
inline constexpr char FieldLoop[] = "Field Loop.htm";
inline constexpr char Setpoints[] = "Setpoints.htm";
inline constexpr char SetpointSum[] = "Setpoint Sum.htm";
inline constexpr char StartStopLogic[] = "Start Stop Logic.htm";
inline constexpr char VelocityLoop[] = "Velocity Loop.htm";
inline constexpr char ZeroSpeed[] = "Zero Speed.htm";
inline constexpr char FieldCrossover[] = "Field Crossover.htm";
inline constexpr char Auxillary[] = "Auxillary.htm";
inline constexpr char DateTime[] = "Date Time.htm";
inline constexpr char InternalLinks[] = "Internal Links.htm";
inline constexpr char MinMax[] = "MinMax.htm";
// Lower case as it stands; the string, not the constant's name, is what the archive is asked for.
inline constexpr char Mop[] = "mop.htm";
inline constexpr char System[] = "System.htm";
inline constexpr char Timer[] = "Timer.htm";
inline constexpr char Thresholds[] = "Thresholds.htm";
inline constexpr char RelayOutputs[] = "Relay Outputs.htm";
inline constexpr char AnalogOutputs[] = "Analog Outputs.htm";
inline constexpr char FrequencyDigitalOutput[] = "Frequency Digital Output.htm";
inline constexpr char Custom[] = "Custom.htm";
inline constexpr char WinderSpeedCalculator[] = "Winder Speed Calculator.htm";

// Tools.
inline constexpr char Compare[] = "Compare.htm";
// A topic added to any group must also be listed in allTopics. That array's size is checked
// against a fixed count there, and without the entry the topic tests never see the new topic.
inline constexpr char ChangeJournal[] = "Change Journal.htm";
inline constexpr char IOSimulator[] = "IO Simulator.htm";
inline constexpr char Trend[] = "Trend.htm";
inline constexpr char VirtualOperator[] = "Virtual Operator.htm";
inline constexpr char VirtualOperatorSetup[] = "Virtual Operator Setup.htm";

// Basic setup wizard pages.
inline constexpr char BasicIntroduction[] = "Basic Setup Tutorel Introduction.htm";
// Renaming one of these without renaming the archive file makes ChmBrowser::showTopic find no
// page. It then shows its one-line "Topic not found" notice in place of the page.
inline constexpr char BasicVerifyDriveModel[] = "Basic Setup Tutorel Verify Drive Model.htm";
inline constexpr char BasicOperatingMode[] = "Basic Setup Tutorel Operating Mode.htm";
inline constexpr char BasicMotorData[] = "Basic Setup Tutorel Motor Data.htm";
inline constexpr char BasicVelocityFeedback[] = "Basic Setup Tutorel Velocity Feedback.htm";
inline constexpr char BasicMaxSpeeds[] = "Basic Setup Tutorel Max Speeds.htm";
inline constexpr char BasicInternalReferences[] = "Basic Setup Tutorel Internal References.htm";
inline constexpr char BasicAccelDecel[] = "Basic Setup Tutorel Accel Decel.htm";
inline constexpr char BasicStartStopOptions[] = "Basic Setup Tutorel Start Stop Options.htm";
inline constexpr char BasicCurrentLimits[] = "Basic Setup Tutorel Current Limits.htm";
inline constexpr char BasicFinished[] = "Basic Setup Tutorel Finished.htm";

// I/O setup wizard pages.
inline constexpr char IOIntroduction[] = "IO Tutorel Introduction.htm";
// Through HelpService::showTopic each string becomes HHTopicURL and then the topic the help window
// is asked to show. The service checks only that the help file exists and ends in chm, not that
// the topic does.
inline constexpr char IOSelectIO[] = "IO Tutorel Select IO.htm";
inline constexpr char IOSelectInput[] = "IO Tutorel Select Input.htm";
inline constexpr char IOSelectDestination[] = "IO Tutorel Select Destination.htm";
inline constexpr char IOSelectTypeAndPolarity[] = "IO Tutorel Select Type and Polarity.htm";
inline constexpr char IOCalibrateInput[] = "IO Tutorel Calibrate Input.htm";
inline constexpr char IOSetInputBiasAndGain[] = "IO Tutorel Set Input Bias and Gain.htm";
inline constexpr char IOSelectOutput[] = "IO Tutorel Select Output.htm";
inline constexpr char IOSelectSource[] = "IO Tutorel Select Source.htm";
inline constexpr char IOSetOutputBiasAndGain[] = "IO Tutorel Set Output Bias and Gain.htm";
// Last of the 64 constants (6 + 30 + 6 + 11 + 11 across the groups). Each appears once in
// allTopics, and DefaultTopic adds no entry of its own since it points at an existing one.
inline constexpr char IOFinished[] = "IO Tutorel Finished.htm";

// The page the help file opens with.
inline constexpr const char* DefaultTopic = ZolteQelManual;

// All of the above, once each.
std::span<const char* const> allTopics();

}  // namespace vantrel::topic
